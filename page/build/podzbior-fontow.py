# Cuts font files down to the characters the page uses, with fontTools' subsetter (the
# library behind pyftsubset). Reads a JSON list of jobs on stdin, each
# {"zrodlo": font file, "cel": WOFF2 file to write, "znaki": [code points]}, and prints
# a JSON list of the code points each written file really holds (those of its wanted
# characters that the source font has). Every layout feature is kept, so text shapes
# and kerns exactly as with the whole font.
import json
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    wyniki = []
    for zadanie in json.load(sys.stdin):
        opcje = subset.Options()
        opcje.flavor = 'woff2'
        opcje.layout_features = ['*']
        # The source's own date stays in the font, so the same input gives the same
        # bytes (the packages are reproducible).
        font = TTFont(zadanie['zrodlo'], recalcTimestamp=False)
        podzbior = subset.Subsetter(opcje)
        podzbior.populate(unicodes=zadanie['znaki'])
        podzbior.subset(font)
        subset.save_font(font, zadanie['cel'], opcje)
        wyniki.append(sorted(font.getBestCmap().keys()))
    json.dump(wyniki, sys.stdout)


main()
