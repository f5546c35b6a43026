#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Documents a Debian package carries, made at build time.

  debian_docs.py changelog <metainfo> <package> <maintainer> <version> <out.gz>
      The Debian changelog, one entry per release of the AppStream metadata,
      whose release notes are the one place a release is described.
  debian_docs.py gzip <file> <out.gz>
      A copy compressed as Debian wants it: best compression, no name or time
      in the header, so that a rebuild gives the same bytes.
"""

import datetime
import email.utils
import gzip
import sys
import textwrap
import xml.etree.ElementTree as ElementTree


def write_gzip(data, out):
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw,
                                               mtime=0) as packed:
        packed.write(data)


def release_notes(release):
    """The release's paragraphs and list items as plain one-line texts."""
    notes = []
    description = release.find("description")
    if description is not None:
        for element in description.iter():
            if element.tag in ("p", "li"):
                notes.append(" ".join("".join(element.itertext()).split()))
    return notes or [f"Release {release.get('version')}."]


def changelog(metainfo, package, maintainer, version):
    releases = ElementTree.parse(metainfo).getroot().findall("releases/release")
    if not releases or releases[0].get("version") != version:
        newest = releases[0].get("version") if releases else None
        raise SystemExit(f"{metainfo}: the newest release is {newest}, the project is at {version}; "
                         "add the release, with its notes, to the metadata")
    entries = []
    for release in releases:
        day = datetime.datetime.strptime(release.get("date"), "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        items = "\n".join(textwrap.fill(note, width=79, initial_indent="  * ", subsequent_indent="    ")
                          for note in release_notes(release))
        entries.append(f"{package} ({release.get('version')}) unstable; urgency=medium\n\n{items}\n\n"
                       f" -- {maintainer}  {email.utils.format_datetime(day)}\n")
    return "\n".join(entries)


def main(args):
    if len(args) == 6 and args[0] == "changelog":
        metainfo, package, maintainer, version, out = args[1:]
        write_gzip(changelog(metainfo, package, maintainer, version).encode("utf-8"), out)
    elif len(args) == 3 and args[0] == "gzip":
        with open(args[1], "rb") as source:
            write_gzip(source.read(), args[2])
    else:
        print(__doc__, file=sys.stderr)
        raise SystemExit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
