"""How far zor's shortest routes run beyond the straight line.

For every pair of real cities at least 150 miles apart in a straight line
(great circle), the measure takes the miles of the shortest route over the
network and divides them by the straight-line miles. Road travel in the
United States averages about 1.2 times the straight line, so a network that
misses roads shows up as a high median or a long tail of detours.

A few pairs lie across water or high mountains that no road crosses: their
real road is far longer than the straight line too. They are named below with
the real driving miles, and their routes must come within 10% of them.
"""

from dataclasses import dataclass

from network_source import City, straight_line_miles

SHORTEST_PAIR_MILES = 150  # nearer pairs are dominated by the city centres' placing
MOST_MEDIAN = 1.22
MOST_99TH_PERCENTILE = 1.6
MOST_RATIO = 2.5
EXCEPTION_TOLERANCE = 0.10
WORST_SHOWN = 10


@dataclass(frozen=True)
class KnownDetour:
    first: str
    second: str
    road_miles: int  # the real driving miles between the two cities
    reason: str


# Pairs that water or mountains keep far apart by road; a route of more than
# 2.5 times the straight line is allowed only for a pair named here.
KNOWN_DETOURS: tuple[KnownDetour, ...] = (
    KnownDetour("Grand Rapids, MI", "Green Bay, WI", 390,
                "Lake Michigan: the road runs around its south end by Chicago"),
    KnownDetour("Detroit, MI", "Buffalo, NY", 360,
                "Lake Erie: without the way through Canada the road runs by Cleveland and Erie"),
)


@dataclass(frozen=True)
class PairRatio:
    ratio: float
    first: str
    second: str
    route_miles: int
    straight_miles: float


@dataclass
class Measure:
    pairs: list[PairRatio]  # worst first
    median: float
    percentile_90: float
    percentile_99: float


def percentile(ascending: list[float], share: float) -> float:
    """The value below which the share of the values lies, between the closest ranks."""
    position = share * (len(ascending) - 1)
    lower = int(position)
    upper = min(lower + 1, len(ascending) - 1)
    return ascending[lower] + (ascending[upper] - ascending[lower]) * (position - lower)


def measure_routes(cities: list[City], route_miles) -> Measure:
    """route_miles(first, second) gives the shortest route's miles between two named cities."""
    pairs = []
    for index, first in enumerate(cities):
        for second in cities[index + 1:]:
            straight_miles = straight_line_miles(first, second)
            if straight_miles >= SHORTEST_PAIR_MILES:
                miles = route_miles(first.name, second.name)
                pairs.append(PairRatio(miles / straight_miles, first.name, second.name, miles, straight_miles))
    pairs.sort(key=lambda pair: (-pair.ratio, pair.first, pair.second))
    ascending = [pair.ratio for pair in reversed(pairs)]
    if not ascending:
        return Measure([], 0.0, 0.0, 0.0)
    return Measure(pairs, percentile(ascending, 0.5), percentile(ascending, 0.9), percentile(ascending, 0.99))


def known_detour(pair: PairRatio) -> KnownDetour | None:
    names = {pair.first, pair.second}
    return next((detour for detour in KNOWN_DETOURS if {detour.first, detour.second} == names), None)


def measure_lines(measure: Measure, route_miles) -> list[str]:
    lines = [f"{len(measure.pairs)} pairs at least {SHORTEST_PAIR_MILES} miles apart, route miles over "
             f"straight-line miles: median {measure.median:.3f}, 90th percentile {measure.percentile_90:.3f}, "
             f"99th percentile {measure.percentile_99:.3f}",
             f"the {WORST_SHOWN} longest detours:"]
    for pair in measure.pairs[:WORST_SHOWN]:
        detour = known_detour(pair)
        reason = f" (known: {detour.reason})" if detour else ""
        lines.append(f"  {pair.ratio:.2f} {pair.first} - {pair.second}: {pair.route_miles} miles, "
                     f"straight line {pair.straight_miles:.0f}{reason}")
    lines.append("known detours, by route against the real road:")
    lines += [f"  {detour.first} - {detour.second}: {route_miles(detour.first, detour.second)} miles, "
              f"real road {detour.road_miles} ({detour.reason})" for detour in KNOWN_DETOURS]
    return lines


def measure_problems(measure: Measure, route_miles) -> list[str]:
    problems = []
    for what, value, most in (("median", measure.median, MOST_MEDIAN),
                              ("99th percentile", measure.percentile_99, MOST_99TH_PERCENTILE)):
        if value > most:
            problems.append(f"the {what} of route miles over straight-line miles is {value:.3f}, above {most}")
    for pair in measure.pairs:
        if pair.ratio > MOST_RATIO and known_detour(pair) is None:
            problems.append(f"the route {pair.first} - {pair.second} runs {pair.ratio:.2f} times the "
                            f"straight line, above {MOST_RATIO}, and is no known detour")
    for detour in KNOWN_DETOURS:
        miles = route_miles(detour.first, detour.second)
        if miles is None:
            problems.append(f"the known detour {detour.first} - {detour.second} names a city not in the network")
            continue
        if abs(miles - detour.road_miles) > EXCEPTION_TOLERANCE * detour.road_miles:
            problems.append(f"the route {detour.first} - {detour.second} is {miles} miles, more than "
                            f"{EXCEPTION_TOLERANCE:.0%} off the real road's {detour.road_miles}")
    return problems
