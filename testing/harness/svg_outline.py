# Reads an SVG file with Python's XML parser and lists what it holds: the root element, then
# every element inside it in document order with its colour (see svg_file.h). A file that is
# not well-formed XML ends with status 1 and the parser's complaint on standard error.
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def name(element):
    return element.tag[len(SVG):] if element.tag.startswith(SVG) else element.tag


try:
    root = ElementTree.parse(sys.argv[1]).getroot()
except ElementTree.ParseError as e:
    print(e, file=sys.stderr)
    sys.exit(1)
print(name(root), root.get("version"), root.get("width"), root.get("height"), root.get("viewBox"))
for element in root.iter():
    if element is not root:
        print(name(element), element.get("stroke") or element.get("fill") or "-")
