#!/usr/bin/env python3
"""Prints the runner table of every saved race form page named on the command
line as tab-separated rows, read with lxml: the short script placewise-cli
race is measured against."""
import sys

import lxml.html


def runner_rows(path):
    with open(path, "rb") as page:
        tree = lxml.html.fromstring(page.read())
    for table in tree.iter("table"):
        rows = table.findall(".//tr")
        if rows and "Stakes" in rows[0].text_content():
            for row in rows[1:]:
                yield [cell.text_content().strip() for cell in row.findall("td")]


for path in sys.argv[1:]:
    for cells in runner_rows(path):
        print("\t".join(cells))
