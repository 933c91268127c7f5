"""Tests of the ZOR.DAT generator and of its checker.

Run: python3 -B data/tests/test_zor_dat.py
"""

import sys

sys.dont_write_bytecode = True

import copy
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import check_zor_dat as checker  # noqa: E402
import make_zor_dat as maker  # noqa: E402
import route_measure  # noqa: E402
from network_source import DATA_FOLDER, read_cities, read_roads, straight_line_miles  # noqa: E402

SHIPPED_FILE = DATA_FOLDER / "ZOR.DAT"
CAPITALS = frozenset(
    "Montgomery, AL|Phoenix, AZ|Little Rock, AR|Sacramento, CA|Denver, CO|Hartford, CT|Dover, DE|Tallahassee, FL|"
    "Atlanta, GA|Boise, ID|Springfield, IL|Indianapolis, IN|Des Moines, IA|Topeka, KS|Frankfort, KY|"
    "Baton Rouge, LA|Augusta, ME|Annapolis, MD|Boston, MA|Lansing, MI|St. Paul, MN|Jackson, MS|"
    "Jefferson City, MO|Helena, MT|Lincoln, NE|Carson City, NV|Concord, NH|Trenton, NJ|Santa Fe, NM|Albany, NY|"
    "Raleigh, NC|Bismarck, ND|Columbus, OH|Oklahoma City, OK|Salem, OR|Harrisburg, PA|Providence, RI|"
    "Columbia, SC|Pierre, SD|Nashville, TN|Austin, TX|Salt Lake City, UT|Montpelier, VT|Richmond, VA|"
    "Olympia, WA|Charleston, WV|Madison, WI|Cheyenne, WY|Washington, DC".split("|"))


class ShippedFileTest(unittest.TestCase):
    def test_the_tables_give_the_shipped_file_byte_for_byte(self):
        cities = read_cities()
        records = maker.build_records(cities, read_roads())
        self.assertEqual(maker.render_zor_dat(len(cities), records), SHIPPED_FILE.read_bytes())

    def test_the_shipped_file_passes(self):
        report = checker.check_zor_dat(SHIPPED_FILE.read_bytes(), read_cities())
        self.assertEqual(report.problems, [])

    def test_every_capital_of_the_48_states_is_a_city(self):
        names = {city.name for city in read_cities()}
        self.assertEqual(sorted(CAPITALS - names), [])

    def test_real_cities_come_first_in_alphabetical_order(self):
        _, records, _ = checker.load_network(SHIPPED_FILE.read_bytes())
        names = [checker.shown_name(record.name) for record in records]
        real_names = [name for name in names if name != maker.PLACEHOLDER_NAME]
        self.assertEqual(names[:len(real_names)], sorted(real_names, key=str.casefold))


class LoaderReadingTest(unittest.TestCase):
    def test_numbers_may_share_a_line_and_names_lose_leading_blanks(self):
        reader = checker.LoaderReader("2  -90\t45\n\n   ALPHA\n7")
        self.assertEqual([reader.scan_number(), reader.scan_number(), reader.scan_number()], [2, -90, 45])
        self.assertEqual(reader.read_line(checker.NAME_LINE_LIMIT), "ALPHA\n")
        self.assertEqual(reader.scan_number(), 7)
        self.assertTrue(reader.at_end())

    def test_a_name_of_49_characters_keeps_no_line_feed(self):
        reader = checker.LoaderReader("N" * 49 + "\n3\n")
        self.assertEqual(reader.read_line(checker.NAME_LINE_LIMIT), "N" * 49)
        self.assertEqual(reader.scan_number(), 3)

    def test_dos_text_turns_cr_lf_into_line_feeds_and_stops_at_ctrl_z(self):
        self.assertEqual(checker.dos_text(b"1\r\nA\r\n\x1a2\r\n"), "1\nA\n")


class RouteMeasureTest(unittest.TestCase):
    def test_percentiles_lie_between_the_closest_ranks(self):
        ascending = [1.0, 1.1, 1.2, 1.3, 1.4]
        cases = [(0.0, 1.0), (0.5, 1.2), (0.9, 1.36), (1.0, 1.4)]
        for share, expected in cases:
            with self.subTest(share=share):
                self.assertAlmostEqual(route_measure.percentile(ascending, share), expected)

    def test_the_measure_fails_past_the_aim(self):
        cities = [city for city in read_cities() if city.state == "TX"]
        for factor, fragments in ((1.2, []), (1.3, ["median"]), (1.7, ["median", "99th percentile"])):
            with self.subTest(factor=factor):
                measure = route_measure.measure_routes(
                    cities, lambda first, second, factor=factor: round(factor * straight(first, second)))
                problems = [problem for problem in route_measure.measure_problems(measure, lambda *_: None)
                            if "known detour" not in problem]
                self.assertEqual(len(problems), len(fragments), problems)
                for fragment, problem in zip(fragments, problems):
                    self.assertIn(fragment, problem)


def straight(first: str, second: str) -> float:
    cities = {city.name: city for city in read_cities()}
    return straight_line_miles(cities[first], cities[second])


class FaultTest(unittest.TestCase):
    """Each fault put into the shipped network must be reported."""

    # All 234 records of the shipped file are real cities; the faults of the
    # placeholders are put into a network without these two, which ends in two
    # placeholder records.
    LEFT_OUT = frozenset({"Virginia Beach, VA", "Pierre, SD"})

    @classmethod
    def setUpClass(cls):
        cls.cities = read_cities()
        cls.records = maker.build_records(cls.cities, read_roads())
        cls.shipped = SHIPPED_FILE.read_bytes()
        cls.fewer_cities = [city for city in cls.cities if city.name not in cls.LEFT_OUT]
        cls.records_with_placeholders = maker.build_records(
            cls.fewer_cities, [road for road in read_roads() if not {road.from_city, road.to_city} & cls.LEFT_OUT])

    def number_of(self, records, name):
        return next(number for number, record in enumerate(records, start=1) if record.name == name)

    def set_road(self, records, from_name, to_name, miles=None, road=None):
        """Changes, adds (with road) or, with miles None and no road, removes the road
        from one city to the other, in the first city's record only."""
        first = self.number_of(records, from_name)
        second = self.number_of(records, to_name)
        kept = [entry for entry in records[first - 1].roads if entry[0] != second]
        old = [entry for entry in records[first - 1].roads if entry[0] == second]
        road_id = road if road is not None else (old[0][1] if old else 0)
        records[first - 1].roads = kept + ([(second, road_id, miles)] if miles is not None else [])

    def set_leg(self, records, first_name, second_name, miles=None, road=None):
        self.set_road(records, first_name, second_name, miles, road)
        self.set_road(records, second_name, first_name, miles, road)

    def problems(self, raw):
        return checker.check_zor_dat(raw, self.cities).problems

    def assert_reported(self, problems, fragment):
        self.assertTrue(any(fragment in problem for problem in problems),
                        f'"{fragment}" is not among {problems}')

    def test_faults_in_the_file_layout(self):
        boise = self.shipped.index(b"\r\nBoise, ID\r\n") + 2
        cases = [
            (self.shipped.replace(b"\r\n", b"\n"), "not every line ends in CR LF"),
            (self.shipped + b"\x1a", "Ctrl-Z"),
            (self.shipped[:boise], "the loader stops with report 2"),
            (self.shipped[:boise] + b"   " + self.shipped[boise:], 'reads "   Boise, ID"'),
            (self.shipped.replace(b"\r\n3\r\n38\r\n", b"\r\n3 38\r\n", 1), "one-item-a-line"),
            (self.shipped + b"1\r\n", f"more data follows record {maker.RECORD_COUNT}"),
        ]
        for raw, fragment in cases:
            with self.subTest(fragment=fragment):
                self.assert_reported(self.problems(raw), fragment)

    def test_faults_in_the_network(self):
        # Virginia Beach has one road, to Norfolk.
        cases = [
            (lambda r: self.set_road(r, "Virginia Beach, VA", "Norfolk, VA", 19), "but its other city lists"),
            (lambda r: self.set_road(r, "Virginia Beach, VA", "Norfolk, VA"), "is missing from the record"),
            (lambda r: self.set_leg(r, "Virginia Beach, VA", "Norfolk, VA", 10), "less than the straight line"),
            (lambda r: self.set_leg(r, "Virginia Beach, VA", "Norfolk, VA", 300), "more than any real road"),
            (lambda r: self.set_leg(r, "Virginia Beach, VA", "Norfolk, VA"), "cannot be reached"),
            (lambda r: self.set_leg(r, "Virginia Beach, VA", "Norfolk, VA", 9999), "is not below 9999"),
            (lambda r: self.set_leg(r, "Dallas, TX", "Bangor, ME", 1900, road=-1), "more than 7"),
            (lambda r: setattr(r[self.number_of(r, "Portland, OR") - 1], "name", "Portland, ME"),
             'given to 2 real cities'),
            (lambda r: setattr(r[self.number_of(r, "Providence, RI") - 1], "name", "Providence, MA"),
             "no real city lies in RI"),
            (lambda r: setattr(r[self.number_of(r, "Bangor, ME") - 1], "name", "B" * 45 + ", ME"),
             "loses its line feed"),
            (lambda r: self.set_leg(r, "Price, UT", "Rock Springs, WY"), "Rock Springs, WY runs 2.6"),
            (lambda r: self.set_leg(r, "Gary, IN", "Grand Rapids, MI"), "more than 10% off the real road"),
        ]
        self.assert_changes_reported(self.records, len(self.cities), cases)

    def test_faults_in_the_placeholders(self):
        self.assertEqual(self.problems(maker.render_zor_dat(len(self.fewer_cities), self.records_with_placeholders)),
                         [])
        cases = [
            (lambda r: self.set_leg(r, "Bangor, ME", maker.PLACEHOLDER_NAME, 5, road=1), "has roads"),
            (lambda r: setattr(r[-1], "name", "(spare)"), "named in 2 ways"),
        ]
        self.assert_changes_reported(self.records_with_placeholders, len(self.fewer_cities), cases)

    def assert_changes_reported(self, shipped_records, real_city_count, cases):
        for change, fragment in cases:
            with self.subTest(fragment=fragment):
                records = copy.deepcopy(shipped_records)
                change(records)
                raw = maker.render_zor_dat(real_city_count, records)
                self.assert_reported(self.problems(raw), fragment)

    def test_too_few_real_cities(self):
        raw = maker.render_zor_dat(checker.FEWEST_REAL_CITIES - 1, self.records)
        self.assert_reported(self.problems(raw), f"it must be {checker.FEWEST_REAL_CITIES} to")


if __name__ == "__main__":
    unittest.main()
