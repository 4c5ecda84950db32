#!/usr/bin/env python3
"""Writes the seed inputs of the document fuzz targets into <folder>/<target>/: small documents of
each kind as the program meets them, parts of one input cut by "\\n%%\\n"."""
import hashlib
import os
import struct
import sys
import zlib

CUT = b"\n%%\n"

DEFINITION = b"""<installer>
  <directory id="presets" default="{userdocuments}/Tovarine/Presets" defaultprefix="{userdocuments}"/>
  <files path="VIDErazave/binx64" name="Kernel" flags="global" archmax="AVX2"/>
  <files path="VIDErazave/binx64avx2" name="Kernel" flags="global" archmin="AVX2"/>
  <files path="Presets/Bass Synth" name="Bass Synth presets" flags="Bass Synth"/>
  <plugin name="Bass Synth" flags="Bass Synth"/>
  <plugin name="Drum Kit" flags="Drum Kit" minkernel="17.02.00"/>
</installer>"""

DATABASE = b"""<database>
  <packages name="VIDErazave_binx64"><v version="17.03.01" size="1000" time="2024-03-01 12:00:00"/>
    <v version="17.04.00b" size="2000" time="2024-04-01 12:00:00" beta="1"/></packages>
  <packages name="VIDErazave_binx64avx2"><v version="17.03.01" size="1000" time="2024-03-01 12:00:00"/></packages>
  <packages name="Presets_Bass Synth"><v version="01" size="10" time="2024-03-01 12:00:00"/></packages>
</database>"""

STATE = b"""<component name="Plugins" destination="{userdata}/Plugins">
  <copy name="Synth (VST3)" destination="{userdata}/unused"><extension src="dll" dst="vst3"/></copy>
  <copy name="Synth (AAX)" destination="{programfiles}/AAX"><extension src="DLL" dst="aaxplugin"/></copy>
  <file name="Foo.dll" op="create" time="2024-03-01 12:34:56"/>
  <dir name="Sub" op="create"><file name="Bar.txt" op="update" time="2024-03-01 12:34:56"/></dir>
  <run program="x" when="uninstall"/>
</component>"""

PRESETS_STATE = b"""<component name="My-Comp 2" destination="{userdocuments}/Tovarine/Presets" ignoresubdirs="1"
  onlyonce="1" detectitemspostfix=""><dir name="BassMB" op="create"><file name="BassMB.xml" op="create"/></dir></component>"""

ADDONS = b"""<products server="http://127.0.0.1:9">
<item name="Strings" url="/download/a/Strings.yproduct" minversion="16.10">Text[p]more</item>
<item name="Kit" type="Gullwick" essential="1" price="10 EUR" image="/p/kit.png" size="3 MB" minversion="17.10" beta="256" www="/kit"/>
<item name="Both" type="Fennmoor" Gullwick="1" url="/download/b" minversion="17.00.05"/>
</products>"""

VERSIONS = b"""<versions><ykestrawin_installers name="AVAILABLE_VERSIONS_PC">
<ykestrawin version="01.18" setupname="YKestrawin_01_18.run"/>
<ykestrawin version="01.20" setupname="YKestrawin_01_20.run"/>
</ykestrawin_installers></versions>"""

PRESETS_USER = b"""<Presets><Directory Name="User"><p name="Warm" cutoff="0.5"/><p name="Cold" cutoff="0.1"/></Directory>
<p name="Init" a="1"/></Presets>"""
PRESETS_SHIPPED = b"""<Presets><Directory Name="Factory Bass"><p name="Deep" cutoff="0.2"/><p name="Warm" cutoff="0.7"/></Directory>
<Directory Name="User"><p name="Sharp" cutoff="0.9" ExchangeIndex="3"/></Directory></Presets>"""


def hexline(xml):
    return xml.hex().upper().encode()


def write(folder, target, name, data):
    path = os.path.join(folder, target)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def security_info(data):
    lines = [hashlib.md5(data).hexdigest(), str(len(data)), "blocks"]
    lines += [hashlib.md5(data[i:i + 1048576]).hexdigest().upper() for i in range(0, max(len(data), 1), 1048576)]
    return ("\n".join(lines) + "\n").encode()


def main(folder):
    w = lambda target, name, data: write(folder, target, name, data)
    w("http", "ok", b"HTTP/1.0 200 OK\r\nContent-length: 5\r\nServer: seed\r\n\r\nhello")
    w("http", "redirect", b"HTTP/1.1 302 Found\r\nLocation: ../other/list.xml?x=1&y=%41\r\n\r\n")
    w("http", "absolute", b"HTTP/1.0 301 Moved\nLocation: https://example.invalid:444/p/q\n\n")
    w("http", "bad", b"HTTP/1.0 404 Not Found\r\nX: a: b\r\nContent-Length: 99999999999999999999\r\n\r\n")
    for name, data in (("small", b"hello world\n"), ("block", bytes(range(256)) * 4097), ("empty", b"")):
        w("securityinfo", name, security_info(data) + CUT + data)
    w("securityinfo", "zero", b"D41D8CD98F00B204E9800998ECF8427E\n0\nblocks\n")
    w("installer", "plugins", DEFINITION + CUT + DATABASE + CUT + STATE)
    w("installer", "presets", DEFINITION + CUT + DATABASE + CUT + PRESETS_STATE)
    w("lists", "both", ADDONS + CUT + VERSIONS)
    w("lists", "older", ADDONS + CUT + VERSIONS.replace(b"01.20", b"01.00"))
    w("guidescription", "window", b"""<window type="container" name="main" controltype="panel" sizex="200" sizey="100"
  minclientsizex="0" minclientsizey="0" caption="Main" info="Main help">
  <k type="occupyborder" left="5" top="5" right="5" bottom="5"/>
  <t type="top"><c type="container" name="header" minclientsizex="10" minclientsizey="20" layoutratioy="0">
    <h type="horizontal" spacing="2"><c type="container" name="h1" minclientsizex="10" minclientsizey="5"/>
    <c type="container" name="h2" minclientsizex="10" minclientsizey="5" tabstop="1"/></h></c></t>
  <l type="left"><c type="container" name="side" controltype="display" minclientsizex="30" layoutratiox="0"/></l>
  <g type="grid" columns="2"><c type="container" name="g1" minclientsizex="10"/>
    <c type="container" name="g3" hspan="2"><o type="overlay"><c type="container" name="over" font="bold"/></o></c></g>
</window>""")
    w("windowstate", "state", b"""<WindowState WindowPos="40,30" WindowSize="150,100" collapsed="0">
<panel collapsed="1" value="3"><inner collapsed="0"/></panel></WindowState>""")
    w("windowstate", "bad", b"<WindowState WindowPos=\"x\" WindowSize=\"-5,99999999999\"/>")
    w("styleconfig", "own", b'\x02<StyleConfiguration Style="Dark" ColorScheme="3" MainColor="FF8040" InvertColors="0"'
      b' EnableUpperCase="1" Resize="1.25"/>')
    w("styleconfig", "common", b'\x01<StyleConfiguration Style="Light" Resize="x"/>')
    w("globalsettings", "gpu", b"""<GPU Enable="0" HDPI="2" FPS="60" SampleRoot="/tmp/samples" DisableYBX="1"
 ParallelLoadingThreads="8" Doc="3" SecretFeatures="1" Other="kept"/>""")
    w("globalsettings", "bad", b"<GPU FPS=\"sixty\" Enable=\"99999999999\"/>")
    w("presets", "merge", PRESETS_USER + CUT + PRESETS_SHIPPED + CUT + b"\x00")
    w("presets", "style", PRESETS_USER + CUT + PRESETS_SHIPPED + CUT + b"\xe1")
    w("presets", "nofile", b"" + CUT + PRESETS_SHIPPED + CUT + b"\x02")
    received = [b'<p name="New%d" a="%d" ExchangeIndex="2024-0%d-01 10:00:00"/>' % (i, i, i + 1) for i in range(3)]
    w("exchange", "reply", b"<Presets/>" + CUT + b"OK\n" + b"\n".join(hexline(x) for x in received) + b"\n")
    w("exchange", "known", b'<Presets><Directory Name="ONLINE EXCHANGE" Timestamp="2024-02-15 00:00:00"/></Presets>'
      + CUT + b"OK\n" + b"\n".join(hexline(x) for x in received) + b"\nZZ\n")
    w("exchange", "error", b"" + CUT + b"ERROR\nquota\n")
    w("packconfig", "config", b'<GullwickConfig Path="/data/Gullwick/../Gullwick/" id="Strings"/>')
    w("packconfig", "description", b'<Installation id="Kit"><Gullwick size="10" count="2"><dir path="Kits"/>'
      b'<file path="Kits/a.wav"/><file path="../escape"/></Gullwick></Installation>')

    points = b"".join(b'<Point x="%g" y="%g" c="%g" Type="%s" FlagsB="%d" SmoothX1="0.05"/>' % p for p in (
        (0, 0, 0, b"Mode 1", 0x8F), (0.25, 1, 0.5, b"Smooth 1", 0x8C), (0.5, 0.2, -0.7, b"Stairs", 0xCC),
        (0.6, 0.9, 0.3, b"Sines", 0x84), (0.8, 0.5, 1, b"Double 2", 0x0C), (1, 0, 0, b"Mode 1", 0x8F)))
    csv = b"0;0\r\n0,25;1\r\n0.5;0.5\n1;0\n"
    w("envelope", "points", b'<Envelope Mode="Normal" SnapToGridX="1">' + points + b"</Envelope>" + CUT + csv + CUT + b"\x01")
    w("envelope", "bells", b'<Envelope Mode="Bells" MinX="0" MaxX="2" MinY="-1" MaxY="1">' + points + b"</Envelope>"
      + CUT + b"x\ty\n0\t0.5\n1\t2\n" + CUT + b"\x16")
    w("envelope", "envpreset", b'<Envelope ENVPRESET="6" Assignable="0"/>' + CUT + b"0,0.5\n" + CUT + b"\x2a")
    w("controls", "standard", b"""<c type="vertical" name="main">
  <c type="menubar" name="menu"><item text="File"><item text="Open" id="1"/><item text="Quit" id="2"/></item></c>
  <c type="splitter" name="split" columns="2" rows="2" background="1">
    <c type="treecontrol" name="tree" itemchecks="1" showroot="1" itemheight="18" minvisiblerows="3">
      <item text="Root" open="1"><item text="A" check="1" hascheckbox="1"/><item text="B" enabled="0" selected="1"/></item></c>
    <c type="tabset" name="tabs" fitallbuttons="1" selected="1"><item text="One"/><item text="Two"/><item text="Three"/></c>
    <c type="listbox" name="list" multiselect="1" checkboxes="1" selected="1"><item text="x"/><item text="y"/></c>
    <c type="comboedit" name="combo" text="b"><items><item text="One"/><item text="b"/></items></c></c>
  <c type="horizontal"><c type="button" name="ok" text="OK"/><c type="checkbox" name="check" text="On"/>
    <c type="edit" name="edit" text="value"/><c type="scrollbar" name="bar" min="0" max="100" pos="40" pagesize="10"/>
    <c type="progressbar" name="progress"/><c type="zoomer" name="zoom"/><c type="static" text="label"/></c>
</c>""" + CUT + b"""<WindowState WindowPos="40,30" WindowSize="320,240"><split row0="0.3" row1="0.7" columns0="0.5"/>
<tabs selected="2"/><tree/><check value="1"/><bar pos="90"/></WindowState>""" + CUT + b"\xff")
    w("controls", "flat", b'<c type="splitter" columns="3" rows="1"><c type="multilineedit" text="a&#10;b"/>'
      b'<c type="repeaterbutton" text="+"/><c type="panel" name="p" collapse="1"/></c>'
      + CUT + b'<WindowState row0="2" columns0="-1" columns1="1e308" columns2="nan" selected="99"/>' + CUT + b"\x00")
    w("helppages", "markup", b"<name>Kestrawin</name> installs the plug-ins." + CUT
      + b"<name>Filter</name> Sets the <value>cut-off</value>.<br><h1>Head</h1><help>only</help>" + CUT
      + b"<icon number=3> Applies <shortcut>F1</shortcut><color=ff0000>red</color><size=2>big</size>" + CUT
      + b"<name>Cut-off \"Hz\"</name> <script>alert(1)</script><a href=\"javascript:x\" onclick=\"y\">l</a>"
      + CUT + b"\x01")

    data = b"abc" + zlib.compress(b"hello hello hello")
    definition = (b'<library><resources><resource id="a" offset="0" size="3"/>'
                  b'<resource id="b" offset="3" size="%d" compressed="1"/></resources></library>' % (len(data) - 3))
    for name, stored in (("text", definition), ("zlib", zlib.compress(definition))):
        w("resources", name, struct.pack("<III", 0, len(stored), len(data)) + stored + data)


if __name__ == "__main__":
    main(sys.argv[1])
