#!/bin/bash
# Makes the tables that real DBF-writing tools produce, for the converter's
# tests, and the sample tables that `./run quilldex` offers; then writes,
# beside each test table, the .PRN lines it must convert to.
#
# Needs Debian's python3-dbf, gdal-bin and shapelib (only to make the
# tables: the tests read the committed files).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
samples="$here/../../../data/tables"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# ---- python3-dbf: a dBASE III table with a memo file, and one without.
/usr/bin/python3 - <<'PYTHON'
import datetime
import dbf

people = dbf.Table("people.dbf", "NAME C(10); AGE N(3,0); PAID L; BORN D; NOTES M", dbf_type="db3", codepage="cp437")
people.open(dbf.READ_WRITE)
people.append(("BAKER", 42, True, datetime.date(1961, 7, 4), "Pays on the first of the month"))
people.append(("JONES", 7, False, None, ""))
people.append(("M\u00dcLLER", 105, None, datetime.date(2001, 12, 31), "Zurich office"))
dbf.delete(people[1])
people.close()

clients = dbf.Table("clients.dbf", "CLIENT C(24); BALANCE N(9,2); QUANTITY N(3,0); ACTIVE L; SINCE D",
                    dbf_type="db3", codepage="cp437")
clients.open(dbf.READ_WRITE)
clients.append(("Acme Tools", 1234.5, 12, True, datetime.date(1990, 1, 2)))
clients.append(("Brown & Sons", -17.25, 0, False, datetime.date(1985, 11, 30)))
clients.append(("Caf\u00e9 du Nord", 0, 999, True, None))
clients.close()
PYTHON
mv people.dbf PEOPLE.DBF
mv people.dbt PEOPLE.DBT
mv clients.dbf CLIENTS.DBF

# ---- GDAL: a CSV file turned into a dBASE table with typed columns.
cat >towns.csv <<'CSV'
city,population,founded,area
Paris,2148000,1900/01/01,105.4
Lyon,513000,1894/05/12,47.87
Saint-Etienne,172000,1195/06/01,79.97
CSV
ogr2ogr -f "ESRI Shapefile" towns.dbf towns.csv -oo AUTODETECT_TYPE=YES
mv towns.dbf TOWNS.DBF

# ---- shapelib: a table made field by field and record by record.
dbfcreate cities -s NAME 20 -n POP 8 0 -n AREA 7 2
dbfadd cities.dbf "Zurich" 421878 87.88
dbfadd cities.dbf "Bern" 134794 51.62
dbfadd cities.dbf "Basel" 173863 23.91
mv cities.dbf CITIES.DBF

# ---- The lines each table converts to: the deletion flag, every field's
# value and separator, CR LF; worked out here from the table's own bytes.
/usr/bin/python3 - PEOPLE.DBF CLIENTS.DBF TOWNS.DBF CITIES.DBF <<'PYTHON'
import struct
import sys

def lines_of(table):
    header_length, record_length = struct.unpack_from("<HH", table, 8)
    record_count = struct.unpack_from("<i", table, 4)[0]
    fields, offset, at = [], 1, 32
    while table[at] != 0x0D:
        name = table[at:at + 11].split(b"\0")[0][:10]
        fields.append((name, chr(table[at + 11]), table[at + 16], offset))
        offset += table[at + 16]
        at += 32
    out = b""
    for number in range(record_count):
        record = table[header_length + number * record_length:][:record_length]
        line = record[:1]
        for name, kind, width, start in fields:
            data = record[start:start + width]
            if kind == "D":
                line += data[4:6] + b"/" + data[6:8] + b"/" + data[0:4]
            elif kind != "M":
                line += data
            line += b" " * (1 if width > len(name) else len(name) - width + 1)
        out += line + b"\r\n"
    return out

for path in sys.argv[1:]:
    with open(path, "rb") as table, open(path[:-4] + ".PRN", "wb") as expected:
        expected.write(lines_of(table.read()))
PYTHON

mkdir -p "$here"
cp PEOPLE.DBF PEOPLE.DBT PEOPLE.PRN CLIENTS.DBF CLIENTS.PRN TOWNS.DBF TOWNS.PRN CITIES.DBF CITIES.PRN "$here/"

# ---- Sample tables for trying the program out.
/usr/bin/python3 - <<'PYTHON'
import datetime
import dbf

customers = dbf.Table("customer.dbf", "CUSTNO N(5,0); NAME C(20); CITY C(15); PHONE C(12); CREDIT N(8,2); SINCE D",
                      dbf_type="db3", codepage="cp437")
customers.open(dbf.READ_WRITE)
for number, (name, city, phone, credit, year) in enumerate([
        ("Arden Books", "Portland", "503-555-0101", 2500, 1984), ("Baxter Hardware", "Salem", "503-555-0142", 800, 1979),
        ("Corner Cafe", "Eugene", "541-555-0177", 150.5, 1988), ("Delta Marine", "Astoria", "503-555-0190", 12000, 1972),
        ("Elm Street Florist", "Bend", "541-555-0123", 300, 1990), ("Fischer & Co", "Medford", "541-555-0165", 4750.25, 1981),
        ("Granite Works", "Salem", "503-555-0111", 0, 1986), ("Harbor Freight Lines", "Coos Bay", "541-555-0188", 9999.99, 1969)],
        start=1001):
    customers.append((number, name, city, phone, credit, datetime.date(year, number % 12 + 1, number % 28 + 1)))
dbf.delete(customers[6])
customers.close()

orders = dbf.Table("orders.dbf", "ORDERNO N(6,0); CUSTNO N(5,0); ITEM C(18); QTY N(4,0); PRICE N(7,2); SHIPPED L; ORDERED D",
                   dbf_type="db3", codepage="cp437")
orders.open(dbf.READ_WRITE)
items = ["Paper, ream", "Hinges, brass", "Coffee, 5 lb", "Rope, 50 ft", "Vases", "Ledgers", "Granite slab", "Pallets"]
for number in range(1, 41):
    orders.append((500000 + number, 1001 + number % 8, items[number % 8], number % 7 + 1, 3.5 * (number % 9 + 1),
                   number % 3 != 0, datetime.date(1991, number % 12 + 1, number % 27 + 1)))
orders.close()

notes = dbf.Table("notes.dbf", "TOPIC C(16); WRITTEN D; NOTE M", dbf_type="db3", codepage="cp437")
notes.open(dbf.READ_WRITE)
notes.append(("Opening hours", datetime.date(1991, 3, 1), "Nine to five, closed on Sundays."))
notes.append(("Deliveries", datetime.date(1991, 3, 8), "Tuesdays and Fridays."))
notes.close()
PYTHON
mkdir -p "$samples"
cp customer.dbf "$samples/CUSTOMER.DBF"
cp orders.dbf "$samples/ORDERS.DBF"
cp notes.dbf "$samples/NOTES.DBF"
cp notes.dbt "$samples/NOTES.DBT"
