#!/usr/bin/env python3
"""Writes ZOR.DAT, the road network of zor, from us_cities.csv and us_roads.csv.

The real cities come first, in alphabetical order of their names, so that
the nine lettered pages of 26 cities read like an index; placeholder records
fill the file up to 234 records. Each road is written into the records of
both of its cities, and a city's roads are listed by the number of the city
they lead to. The same tables always give the same file, byte for byte.

Usage: python3 data/make_zor_dat.py [--cities CSV] [--roads CSV] [--output FILE]
"""

import sys

sys.dont_write_bytecode = True  # keeps the data folder free of __pycache__

import argparse
from dataclasses import dataclass, field
from pathlib import Path

from network_source import (CITIES_TABLE, DATA_FOLDER, ROADS_TABLE, City, Road, SourceError,
                            read_cities, read_roads)

RECORD_COUNT = 234
PLACEHOLDER_NAME = "(unused)"
DOS_LINE_END = "\r\n"


@dataclass
class CityRecord:
    name: str
    # (destination city number, road identifier, miles) for each road
    roads: list[tuple[int, int, int]] = field(default_factory=list)


def alphabetical_order(cities: list[City]) -> list[City]:
    ordered = sorted(cities, key=lambda city: (city.name.casefold(), city.name))
    for previous, city in zip(ordered, ordered[1:]):
        if previous.name == city.name:
            raise SourceError(f'the city "{city.name}" is listed twice')
    if len(ordered) > RECORD_COUNT:
        raise SourceError(f"{len(ordered)} cities do not fit into {RECORD_COUNT} records")
    return ordered


def build_records(cities: list[City], roads: list[Road]) -> list[CityRecord]:
    ordered = alphabetical_order(cities)
    number_of = {city.name: number for number, city in enumerate(ordered, start=1)}
    records = [CityRecord(city.name) for city in ordered]
    for road in roads:
        for name in (road.from_city, road.to_city):
            if name not in number_of:
                raise SourceError(f"the road {road.from_city} - {road.to_city} "
                                  f'names the unknown city "{name}"')
        if road.from_city == road.to_city:
            raise SourceError(f"the road at {road.from_city} leads back to the same city")
        first = number_of[road.from_city]
        second = number_of[road.to_city]
        records[first - 1].roads.append((second, road.road_id, road.miles))
        records[second - 1].roads.append((first, road.road_id, road.miles))
    for record in records:
        record.roads.sort()
    records += [CityRecord(PLACEHOLDER_NAME) for _ in range(RECORD_COUNT - len(records))]
    return records


def zor_dat_lines(real_city_count: int, records: list[CityRecord]) -> list[str]:
    """The items of the file, one a line: the count, then per record the name,
    the number of roads and three lines for each road."""
    lines = [str(real_city_count)]
    for record in records:
        lines.append(record.name)
        lines.append(str(len(record.roads)))
        for road in record.roads:
            lines.extend(str(number) for number in road)
    return lines


def render_zor_dat(real_city_count: int, records: list[CityRecord]) -> bytes:
    lines = zor_dat_lines(real_city_count, records)
    return "".join(line + DOS_LINE_END for line in lines).encode("ascii")


def main(arguments: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description="Writes ZOR.DAT from the city and road tables.")
    parser.add_argument("--cities", type=Path, default=CITIES_TABLE, help="the city table")
    parser.add_argument("--roads", type=Path, default=ROADS_TABLE, help="the road table")
    parser.add_argument("--output", type=Path, default=DATA_FOLDER / "ZOR.DAT", help="the file to write")
    options = parser.parse_args(arguments)
    try:
        cities = read_cities(options.cities)
        roads = read_roads(options.roads)
        records = build_records(cities, roads)
        options.output.write_bytes(render_zor_dat(len(cities), records))
    except (SourceError, OSError, UnicodeError) as error:
        print(f"make_zor_dat: {error}", file=sys.stderr)
        return 1
    print(f"wrote {options.output}: {len(cities)} cities, {len(roads)} roads, "
          f"{RECORD_COUNT - len(cities)} placeholder records")
    return 0


if __name__ == "__main__":
    sys.exit(main())
