#!/usr/bin/python3
"""Checks a feed the program wrote, with an XML parser of its own.

usage: xml_check.py OUTPUT [SOURCE] [--no-namespaces]

OUTPUT must be well-formed XML, with every prefix declared unless
--no-namespaces is given. With SOURCE (a well-formed feed), every child
element of the source's channel, of each item (matched by order) and of the
image must be in the output: an element the program reads into a field by
its name, every other one equal in name, namespace, attributes, text and
children, and as often as in the source. Prints what is missing; exits 1 then.
"""

import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat

FIELDS = {
    "channel": {"title", "description", "link", "category", "cloud", "copyright", "docs", "generator",
                "language", "lastbuilddate", "managingeditor", "pubdate", "rating", "skipdays", "skiphours",
                "textinput", "ttl", "webmaster", "image", "item"},
    "item": {"title", "description", "link", "author", "category", "comments", "enclosure", "guid", "pubdate",
             "source"},
    "image": {"url", "title", "link", "description", "width", "height"},
}


def canonical(element):
    return (element.tag, tuple(sorted(element.attrib.items())), element.text or "",
            tuple((canonical(child), child.tail or "") for child in element))


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(element, name):
    for c in element:
        if local(c.tag) == name:
            return c
    return None


def is_field(parent, element):
    # A default namespace on the source's root puts its fields in it.
    if local(element.tag).lower() not in FIELDS[parent]:
        return False
    # An Atom-style link (an href and no text) is no field of a channel or an item.
    return not (local(element.tag) == "link" and parent != "image" and "href" in element.attrib
                and not (element.text or "").strip() and len(element) == 0)


def compare(parent, source, output, where, problems):
    have = [canonical(child) for child in output]
    names = {local(c.tag).lower() for c in output}
    for c in source:
        if is_field(parent, c):
            if local(c.tag).lower() not in names:
                problems.append(f"{where}: field <{c.tag}> is missing")
            continue
        key = canonical(c)
        if key in have:
            have.remove(key)
        else:
            problems.append(f"{where}: <{c.tag}> is missing or changed")


def main(argv):
    namespaces = "--no-namespaces" not in argv
    args = [a for a in argv if not a.startswith("--")]
    output_path = args[0]
    with open(output_path, "rb") as f:
        data = f.read()
    try:
        if namespaces:
            output = ET.fromstring(data)
        else:
            xml.parsers.expat.ParserCreate().Parse(data, True)
            return 0
    except (ET.ParseError, xml.parsers.expat.ExpatError) as e:
        print(f"{output_path}: not well-formed: {e}")
        return 1
    if len(args) < 2:
        return 0
    source = ET.parse(args[1]).getroot()
    problems = []
    source_channel, output_channel = child(source, "channel"), child(output, "channel")
    compare("channel", source_channel, output_channel, "channel", problems)
    source_items = [c for c in source_channel if local(c.tag) == "item"]
    output_items = [c for c in output_channel if local(c.tag) == "item"]
    if len(source_items) != len(output_items):
        problems.append(f"{len(source_items)} items read, {len(output_items)} written")
    for i, (s, o) in enumerate(zip(source_items, output_items)):
        compare("item", s, o, f"item {i + 1}", problems)
    source_image, output_image = child(source_channel, "image"), child(output_channel, "image")
    if source_image is not None:
        if output_image is None:
            problems.append("the image is missing")
        else:
            compare("image", source_image, output_image, "image", problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
