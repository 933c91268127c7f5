#!/usr/bin/env python3
"""Checks ZOR.DAT, the road network of zor.

The file is read the way zor's loader reads it: DOS text (each CR LF reaches
the loader as one line feed, a Ctrl-Z byte ends the data), every number read
like a "%d\\n" scan and every name like a line read with a limit of 50, that is
49 characters at most. Then it checks the layout (one item a line, CR LF line
ends, no Ctrl-Z), the 234 records, the names, the roads of each record, that
each road is listed alike in both of its cities, the miles of each leg against
the straight line between its cities (from the latitudes and longitudes of
us_cities.csv), and that every real city reaches every other in fewer than
9999 miles.

It exits 0 when the file passes and 1, after listing what failed, otherwise.

Usage: python3 data/check_zor_dat.py [ZOR.DAT] [--cities CSV]
"""

import sys

sys.dont_write_bytecode = True  # keeps the data folder free of __pycache__

import argparse
import heapq
import re
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

import route_measure
from make_zor_dat import RECORD_COUNT, CityRecord, zor_dat_lines
from network_source import (CITIES_TABLE, DATA_FOLDER, City, SourceError, read_cities, road_label,
                            straight_line_miles)

NAME_LINE_LIMIT = 50  # the loader's line buffer: 49 characters and the closing zero
LONGEST_NAME = NAME_LINE_LIMIT - 2  # a longer name has no room left for its line feed
MOST_ROADS = 7
FEWEST_REAL_CITIES = 200
NO_WAY_MILES = 9999  # what the route search takes for "not reached yet"
SMALLEST_NUMBER = -32768
LARGEST_NUMBER = 32767
USUAL_DETOUR_RATIO = 1.35
TYPING_ERROR_RATIO = 1.6
CTRL_Z = b"\x1a"
CONTIGUOUS_STATES = frozenset(
    "AL AZ AR CA CO CT DE FL GA ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY "
    "NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY".split())
OTHER_PLACES = frozenset({"DC"})
CITY_NAME = re.compile(r"[A-Z][A-Za-z.' -]*, ([A-Z]{2})")
NUMBER = re.compile(r"[+-]?[0-9]+")
ROAD_ITEMS = (("destination city", 3), ("road identifier", 4), ("miles", 5))


class LoadFailure(Exception):
    """The loader would stop with one of its data error reports."""


@dataclass
class Report:
    problems: list[str] = field(default_factory=list)
    notes: list[str] = field(default_factory=list)
    summary: list[str] = field(default_factory=list)


class LoaderReader:
    """Reads text the way the loader's "%d\\n" scans and line reads do."""

    WHITESPACE = " \t\n\r\v\f"

    def __init__(self, text: str):
        self.text = text
        self.position = 0

    def skip_whitespace(self) -> None:
        while self.position < len(self.text) and self.text[self.position] in self.WHITESPACE:
            self.position += 1

    def scan_number(self) -> int | None:
        """The number, or None when the scan converts nothing."""
        self.skip_whitespace()
        match = NUMBER.match(self.text, self.position)
        if match is None:
            return None
        self.position = match.end()
        self.skip_whitespace()
        return int(match.group())

    def read_line(self, limit: int) -> str:
        """Up to limit - 1 characters, ending after the first line feed."""
        last = min(len(self.text), self.position + limit - 1)
        line_feed = self.text.find("\n", self.position, last)
        end = line_feed + 1 if line_feed >= 0 else last
        line = self.text[self.position:end]
        self.position = end
        return line

    def at_end(self) -> bool:
        return self.position >= len(self.text)


def dos_text(raw: bytes) -> str:
    data = raw.split(CTRL_Z, 1)[0]
    return data.replace(b"\r\n", b"\n").decode("cp437")


def shown_name(name: str) -> str:
    return name.removesuffix("\n")


def load_network(raw: bytes) -> tuple[int, list[CityRecord], bool]:
    """The real city count, the 234 records and whether data follows them."""
    reader = LoaderReader(dos_text(raw))
    real_city_count = reader.scan_number()
    if real_city_count is None:
        raise LoadFailure("report 1: the first item, the number of real cities, is not a number")
    records = []
    for number in range(1, RECORD_COUNT + 1):
        name = reader.read_line(NAME_LINE_LIMIT)
        where = f'record {number} ("{shown_name(name)}")'
        destination_count = reader.scan_number()
        if destination_count is None:
            raise LoadFailure(f"report 2: the number of destinations of {where} is not a number")
        roads = []
        for road_number in range(1, destination_count + 1):
            road = []
            for item, report in ROAD_ITEMS:
                value = reader.scan_number()
                if value is None:
                    raise LoadFailure(f"report {report}: the {item} of road {road_number} of {where} "
                                      "is not a number")
                road.append(value)
            roads.append((road[0], road[1], road[2]))
        records.append(CityRecord(name, roads))
    return real_city_count, records, not reader.at_end()


def check_line_ends(raw: bytes) -> list[str]:
    problems = []
    if CTRL_Z in raw:
        problems.append("the file holds a Ctrl-Z byte, which ends the data early for the loader")
    if raw.count(b"\n") != raw.count(b"\r\n") or raw.count(b"\r") != raw.count(b"\r\n"):
        problems.append("not every line ends in CR LF")
    elif not raw.endswith(b"\r\n"):
        problems.append("the last line does not end in CR LF")
    return problems


def check_layout(raw: bytes, real_city_count: int, records: list[CityRecord]) -> list[str]:
    """One item a line, in the order the loader reads them."""
    problems = check_line_ends(raw)
    if problems:
        return problems
    found_lines = raw.decode("cp437").split("\r\n")[:-1]
    as_loaded = [CityRecord(shown_name(record.name), record.roads) for record in records]
    expected_lines = zor_dat_lines(real_city_count, as_loaded)
    for line_number, (found, expected) in enumerate(zip(found_lines, expected_lines), start=1):
        if found != expected:
            return [f'line {line_number} reads "{found}" where the one-item-a-line layout has "{expected}"']
    if len(found_lines) != len(expected_lines):
        return [f"the file has {len(found_lines)} lines where its items make {len(expected_lines)}"]
    return []


def check_real_city_count(real_city_count: int) -> list[str]:
    if FEWEST_REAL_CITIES <= real_city_count <= RECORD_COUNT:
        return []
    return [f"the file counts {real_city_count} real cities; "
            f"it must be {FEWEST_REAL_CITIES} to {RECORD_COUNT}"]


def check_name_lines(records: list[CityRecord]) -> list[str]:
    problems = []
    for number, record in enumerate(records, start=1):
        if not record.name.endswith("\n"):
            problems.append(f'record {number} ("{record.name}"): the name is longer than {LONGEST_NAME} '
                            "characters and loses its line feed")
        elif not shown_name(record.name).strip():
            problems.append(f"record {number} has no visible name")
    return problems


def check_city_names(names: list[str]) -> list[str]:
    problems = []
    states = set()
    for number, name in enumerate(names, start=1):
        match = CITY_NAME.fullmatch(name)
        if match is None:
            problems.append(f'record {number} ("{name}") is not named in the style "City, ST"')
        elif match.group(1) not in CONTIGUOUS_STATES | OTHER_PLACES:
            problems.append(f'record {number} ("{name}") is not in one of the 48 contiguous states')
        else:
            states.add(match.group(1))
    for name, times in Counter(names).items():
        if times > 1:
            problems.append(f'the name "{name}" is given to {times} real cities')
    missing_states = sorted(CONTIGUOUS_STATES - states)
    if missing_states:
        problems.append(f"no real city lies in {', '.join(missing_states)}")
    return problems


def check_placeholder_names(placeholder_names: list[str], real_names: list[str]) -> list[str]:
    styles = sorted(set(placeholder_names))
    problems = []
    if len(styles) > 1:
        shown = ", ".join(f'"{name}"' for name in styles[:3]) + (", ..." if len(styles) > 3 else "")
        problems.append(f"the placeholder records are named in {len(styles)} ways: {shown}")
    problems += [f'the placeholder name "{name}" is also a real city'
                 for name in styles if name in real_names]
    return problems


def check_names(real_city_count: int, records: list[CityRecord]) -> list[str]:
    names = [shown_name(record.name) for record in records]
    real_names = names[:real_city_count]
    return (check_name_lines(records) + check_city_names(real_names)
            + check_placeholder_names(names[real_city_count:], real_names))


def describe(number: int, records: list[CityRecord]) -> str:
    if 1 <= number <= len(records):
        return f"{number} {shown_name(records[number - 1].name)}"
    return str(number)


def check_record_roads(number: int, real_city_count: int, records: list[CityRecord]) -> list[str]:
    roads = records[number - 1].roads
    city = describe(number, records)
    problems = []
    if len(roads) > MOST_ROADS:
        problems.append(f"{city} has {len(roads)} roads, more than {MOST_ROADS}")
    if number <= real_city_count and not roads:
        problems.append(f"{city} has no road")
    if number > real_city_count and roads:
        problems.append(f"the placeholder record {city} has roads")
    for destination, times in Counter(road[0] for road in roads).items():
        if times > 1:
            problems.append(f"{city} lists {times} roads to {describe(destination, records)}")
    for destination, road_id, miles in roads:
        leg = f"{road_label(road_id)} from {city} to {describe(destination, records)}"
        if not 1 <= destination <= real_city_count:
            problems.append(f"{leg} leads to a record that is no real city")
        elif destination == number:
            problems.append(f"{leg} leads back to the same city")
        if road_id == 0:
            problems.append(f"{leg} has the road identifier 0, which the report cannot name")
        if miles < 1:
            problems.append(f"{leg} is {miles} miles long")
        if any(not SMALLEST_NUMBER <= value <= LARGEST_NUMBER for value in (destination, road_id, miles)):
            problems.append(f"{leg} holds a number outside the 16-bit range")
    return problems


def check_symmetry(records: list[CityRecord]) -> list[str]:
    """Each road must be listed in both of its cities with the same identifier and miles."""
    listed = Counter((number, road[0], road[1], road[2])
                     for number, record in enumerate(records, start=1) for road in record.roads)
    problems = []
    reported = set()
    for (first, second, road_id, miles), times in sorted(listed.items()):
        pair = frozenset((first, second))
        # A road to a record outside the file is reported as leading to no real city.
        mirrored = listed[(second, first, road_id, miles)] == times
        if mirrored or pair in reported or not 1 <= second <= len(records):
            continue
        reported.add(pair)
        leg = f"{road_label(road_id)} from {describe(first, records)} to {describe(second, records)}"
        other_side = [road for road in records[second - 1].roads if road[0] == first]
        if not other_side:
            problems.append(f"{leg} ({miles} miles) is missing from the record of "
                            f"{describe(second, records)}")
        else:
            shown = ", ".join(f"{road_label(road[1])} {road[2]} miles" for road in other_side)
            problems.append(f"{leg} is {miles} miles there, but its other city lists {shown}")
    return problems


def check_roads(real_city_count: int, records: list[CityRecord]) -> list[str]:
    problems = []
    for number in range(1, len(records) + 1):
        problems += check_record_roads(number, real_city_count, records)
    return problems + check_symmetry(records)


def real_legs(real_city_count: int, records: list[CityRecord]):
    """Each road between two real cities once: (first, second, road identifier, miles)."""
    for number, record in enumerate(records[:real_city_count], start=1):
        for destination, road_id, miles in record.roads:
            if number < destination <= real_city_count:
                yield number, destination, road_id, miles


def check_leg_lengths(real_city_count: int, records: list[CityRecord],
                      cities: dict[str, City]) -> tuple[list[str], list[str]]:
    """Problems and notes about the miles of each leg against its straight line."""
    problems = []
    notes = []
    for number, record in enumerate(records[:real_city_count], start=1):
        if shown_name(record.name) not in cities:
            problems.append(f"{describe(number, records)} is not in the city table, "
                            "so its roads cannot be measured")
    for first, second, road_id, miles in real_legs(real_city_count, records):
        first_city = cities.get(shown_name(records[first - 1].name))
        second_city = cities.get(shown_name(records[second - 1].name))
        if first_city is None or second_city is None:
            continue
        straight_miles = straight_line_miles(first_city, second_city)
        leg = f"{road_label(road_id)} {first_city.name} - {second_city.name}: {miles} miles"
        if miles < straight_miles:
            problems.append(f"{leg} is less than the straight line of {straight_miles:.1f} miles")
        elif miles > TYPING_ERROR_RATIO * straight_miles:
            problems.append(f"{leg} is {miles / straight_miles:.2f} times the straight line of "
                            f"{straight_miles:.1f} miles, more than any real road here")
        elif miles > USUAL_DETOUR_RATIO * straight_miles:
            notes.append(f"{leg} is {miles / straight_miles:.2f} times the straight line")
    return problems, notes


def shortest_miles_from(start: int, neighbours: dict[int, list[tuple[int, int]]]) -> dict[int, int]:
    best = {start: 0}
    waiting = [(0, start)]
    while waiting:
        miles, city = heapq.heappop(waiting)
        if miles > best[city]:
            continue
        for destination, leg_miles in neighbours[city]:
            total = miles + leg_miles
            if total < best.get(destination, total + 1):
                best[destination] = total
                heapq.heappush(waiting, (total, destination))
    return best


def road_neighbours(real_city_count: int, records: list[CityRecord]) -> dict[int, list[tuple[int, int]]]:
    neighbours = {}
    for number, record in enumerate(records[:real_city_count], start=1):
        neighbours[number] = [(road[0], road[2]) for road in record.roads
                              if 1 <= road[0] <= real_city_count and road[2] > 0]
    return neighbours


def check_routes(records: list[CityRecord],
                 shortest: dict[int, dict[int, int]]) -> tuple[list[str], list[str]]:
    """Problems and a summary line: all real cities joined, every route below 9999 miles."""
    if not shortest:
        return [], []
    cut_off = [describe(number, records) for number in shortest if number not in shortest[1]]
    if cut_off:
        shown = ", ".join(cut_off[:10]) + (", ..." if len(cut_off) > 10 else "")
        return [f"{len(cut_off)} real cities cannot be reached from {describe(1, records)}: {shown}"], []
    miles, start, end = max((miles, start, end) for start, reached in shortest.items()
                            for end, miles in reached.items())
    route = f"{describe(start, records)} to {describe(end, records)}, {miles} miles"
    if miles >= NO_WAY_MILES:
        return [f"the shortest route from {route}, is not below {NO_WAY_MILES}"], []
    return [], [f"longest shortest route: {route}"]


def check_detours(real_city_count: int, records: list[CityRecord], shortest: dict[int, dict[int, int]],
                  cities: dict[str, City]) -> tuple[list[str], list[str]]:
    """Problems and summary lines of the route miles over the straight-line miles."""
    number_of = {shown_name(record.name): number for number, record in enumerate(records[:real_city_count], 1)}

    def route_miles(first: str, second: str) -> int | None:
        if first not in number_of or second not in number_of:
            return None
        return shortest[number_of[first]].get(number_of[second], NO_WAY_MILES)

    measured = [cities[name] for name in number_of if name in cities]
    measure = route_measure.measure_routes(measured, route_miles)
    return route_measure.measure_problems(measure, route_miles), route_measure.measure_lines(measure, route_miles)


def check_zor_dat(raw: bytes, cities: list[City]) -> Report:
    try:
        real_city_count, records, data_follows = load_network(raw)
    except LoadFailure as failure:
        return Report(problems=[f"the loader stops with {failure}"])
    report = Report(problems=check_layout(raw, real_city_count, records))
    if data_follows:
        report.problems.append(f"more data follows record {RECORD_COUNT}")
    report.problems += check_real_city_count(real_city_count)
    real_city_count = max(0, min(real_city_count, RECORD_COUNT))
    report.problems += check_names(real_city_count, records) + check_roads(real_city_count, records)
    city_table = {city.name: city for city in cities}
    length_problems, report.notes = check_leg_lengths(real_city_count, records, city_table)
    neighbours = road_neighbours(real_city_count, records)
    shortest = {start: shortest_miles_from(start, neighbours) for start in neighbours}
    route_problems, report.summary = check_routes(records, shortest)
    report.problems += length_problems + route_problems
    if not route_problems:
        detour_problems, detour_lines = check_detours(real_city_count, records, shortest, city_table)
        report.problems += detour_problems
        report.summary += detour_lines
    road_count = sum(1 for _ in real_legs(real_city_count, records))
    report.summary.insert(0, f"{real_city_count} real cities, {RECORD_COUNT - real_city_count} placeholder "
                             f"records, {road_count} roads")
    return report


def print_report(path: Path, report: Report) -> None:
    for line in report.summary:
        print(f"{path.name}: {line}")
    if report.notes:
        print(f"{path.name}: {len(report.notes)} legs run more than {USUAL_DETOUR_RATIO} times "
              "their straight line (mountain roads and detours):")
        for note in report.notes:
            print(f"  {note}")
    for problem in report.problems:
        print(f"{path.name}: FAILED: {problem}")
    if not report.problems:
        print(f"{path.name}: passed")


def main(arguments: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description="Checks the road network file of zor.")
    parser.add_argument("zor_dat", type=Path, nargs="?", default=DATA_FOLDER / "ZOR.DAT",
                        help="the file to check")
    parser.add_argument("--cities", type=Path, default=CITIES_TABLE,
                        help="the city table with the latitudes and longitudes")
    options = parser.parse_args(arguments)
    try:
        raw = options.zor_dat.read_bytes()
        cities = read_cities(options.cities)
    except (OSError, SourceError, UnicodeError) as error:
        print(f"check_zor_dat: {error}")
        return 1
    report = check_zor_dat(raw, cities)
    print_report(options.zor_dat, report)
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
