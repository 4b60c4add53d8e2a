#!/usr/bin/python3
"""Writes a large, deterministic podcast feed: RSS 2.0 with the iTunes tags on
the channel and on every episode, content:encoded show notes, an atom:link and
podcast:* tags, until the file reaches the size asked for.

usage: make_podcast.py FILE [--megabytes N] [--seed N]
"""

import argparse
import random

WORDS = ("coffee river garden station winter summer library concert review interview archive notes travel "
         "recipe bicycle harbour mountain village school science weather football theatre gallery episode "
         "letter budget festival bridge railway forest lake island bakery Zürich café Grüße").split()


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n)).capitalize() + "."


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--megabytes", type=float, default=10)
    parser.add_argument("--seed", type=int, default=20261213)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    limit = int(args.megabytes * 1048576)
    head = f"""<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:content="http://purl.org/rss/1.0/modules/content/" xmlns:atom="http://www.w3.org/2005/Atom" xmlns:podcast="https://podcastindex.org/namespace/1.0">
  <channel>
    <title>Café Talk</title>
    <link>https://example.com/show/</link>
    <description>{sentence(rng, 20)}</description>
    <language>en-us</language>
    <atom:link href="https://example.com/show/feed.xml" rel="self" type="application/rss+xml"/>
    <itunes:author>Anna Berg</itunes:author>
    <itunes:owner>
      <itunes:name>Anna Berg</itunes:name>
      <itunes:email>anna@example.com</itunes:email>
    </itunes:owner>
    <itunes:image href="https://example.com/show/art.jpg"/>
    <itunes:category text="Arts"><itunes:category text="Food"/></itunes:category>
    <itunes:explicit>false</itunes:explicit>
    <itunes:type>episodic</itunes:type>
"""
    parts = [head]
    size = len(head.encode())
    n = 0
    while size < limit:
        n += 1
        minutes = rng.randint(5, 90)
        item = f"""    <item>
      <title>Episode {n}: {sentence(rng, 5)}</title>
      <link>https://example.com/show/{n}</link>
      <description>{sentence(rng, 30)}</description>
      <content:encoded><![CDATA[<p>{sentence(rng, 60)}</p><p><a href="https://example.com/show/{n}">Notes</a> &amp; links</p>]]></content:encoded>
      <enclosure url="https://example.com/show/{n}.mp3" length="{rng.randint(10**6, 10**8)}" type="audio/mpeg"/>
      <guid isPermaLink="false">cafe-talk-{n}</guid>
      <pubDate>Tue, 08 Dec 2026 06:00:00 +0000</pubDate>
      <itunes:title>{sentence(rng, 4)}</itunes:title>
      <itunes:duration>{minutes // 60:02d}:{minutes % 60:02d}:{rng.randint(0, 59):02d}</itunes:duration>
      <itunes:episode>{n}</itunes:episode>
      <itunes:season>{1 + n // 50}</itunes:season>
      <itunes:episodeType>full</itunes:episodeType>
      <itunes:explicit>false</itunes:explicit>
      <itunes:image href="https://example.com/show/{n}.jpg"/>
      <podcast:transcript url="https://example.com/show/{n}.vtt" type="text/vtt"/>
    </item>
"""
        parts.append(item)
        size += len(item.encode())
    parts.append("  </channel>\n</rss>\n")
    with open(args.file, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    print(f"{args.file}: {size / 1048576:.1f} MiB, {n} episodes")


if __name__ == "__main__":
    main()
