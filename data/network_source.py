"""The source tables of the shipped road network: cities and roads.

us_cities.csv holds one city a row (city, state, latitude, longitude);
us_roads.csv holds one road a row (from, to, road, miles), where a city is
named as it appears in ZOR.DAT ("Atlanta, GA") and a road as "I-75" or
"US-441". Lines that start with "#" and empty lines are comments.
"""

import csv
import math
import re
from dataclasses import dataclass
from pathlib import Path

DATA_FOLDER = Path(__file__).resolve().parent
CITIES_TABLE = DATA_FOLDER / "us_cities.csv"
ROADS_TABLE = DATA_FOLDER / "us_roads.csv"

EARTH_RADIUS_MILES = 3958.8

# In ZOR.DAT an Interstate carries its number and a United States highway
# its number with a minus sign; the route report turns the sign back into
# " I-" or "US-".
ROAD_LABEL = re.compile(r"(I|US)-([1-9][0-9]*)")


class SourceError(Exception):
    """A row of a source table that cannot be used."""


@dataclass(frozen=True)
class City:
    name: str
    state: str
    latitude_deg: float
    longitude_deg: float


@dataclass(frozen=True)
class Road:
    from_city: str
    to_city: str
    road_id: int
    miles: int


def city_name(city: str, state: str) -> str:
    return f"{city}, {state}"


def road_label(road_id: int) -> str:
    if road_id == 0:
        return "ZO-0"
    return f"I-{road_id}" if road_id > 0 else f"US-{-road_id}"


def parse_road_label(label: str) -> int:
    match = ROAD_LABEL.fullmatch(label)
    if match is None:
        raise ValueError(f'road "{label}" is neither "I-<number>" nor "US-<number>"')
    number = int(match.group(2))
    return number if match.group(1) == "I" else -number


def read_table(path: Path, columns: list[str]) -> list[tuple[int, dict[str, str]]]:
    """Returns the data rows of a table with their line numbers."""
    rows = []
    header_seen = False
    with open(path, newline="", encoding="ascii") as table:
        for line_number, line in enumerate(table, start=1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = next(csv.reader([line]))
            if not header_seen:
                if fields != columns:
                    raise SourceError(f"{path.name}:{line_number}: the header must be {','.join(columns)}")
                header_seen = True
                continue
            if len(fields) != len(columns):
                raise SourceError(f"{path.name}:{line_number}: "
                                  f"{len(columns)} fields expected, {len(fields)} found")
            rows.append((line_number, dict(zip(columns, (field.strip() for field in fields)))))
    return rows


def read_cities(path: Path = CITIES_TABLE) -> list[City]:
    cities = []
    for line_number, row in read_table(path, ["city", "state", "latitude", "longitude"]):
        try:
            latitude_deg = float(row["latitude"])
            longitude_deg = float(row["longitude"])
        except ValueError:
            raise SourceError(f"{path.name}:{line_number}: latitude and longitude must be numbers") from None
        cities.append(City(city_name(row["city"], row["state"]), row["state"], latitude_deg, longitude_deg))
    return cities


def read_roads(path: Path = ROADS_TABLE) -> list[Road]:
    roads = []
    for line_number, row in read_table(path, ["from", "to", "road", "miles"]):
        try:
            road_id = parse_road_label(row["road"])
            miles = int(row["miles"])
        except ValueError as error:
            raise SourceError(f"{path.name}:{line_number}: {error}") from None
        roads.append(Road(row["from"], row["to"], road_id, miles))
    return roads


def straight_line_miles(first: City, second: City) -> float:
    """The great-circle distance between two cities (haversine formula)."""
    latitude_1 = math.radians(first.latitude_deg)
    latitude_2 = math.radians(second.latitude_deg)
    latitude_change = latitude_2 - latitude_1
    longitude_change = math.radians(second.longitude_deg - first.longitude_deg)
    haversine = (math.sin(latitude_change / 2) ** 2
                 + math.cos(latitude_1) * math.cos(latitude_2) * math.sin(longitude_change / 2) ** 2)
    return 2 * EARTH_RADIUS_MILES * math.asin(math.sqrt(haversine))
