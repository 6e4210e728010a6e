#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the golden examples the unit tests hold (the test each comes
from is named beside it), put behind the selector bytes the target reads
first. Inputs that once showed a fault are kept in the same folders under
names starting with "repro-" and are not written here.

Run from anywhere: python3 fuzz/make_seeds.py
"""

import os
import re
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def hx(text):
    return bytes.fromhex(text.replace(" ", "").replace("|", ""))


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def test_file(*parts):
    with open(os.path.join(ROOT, "tests", *parts), "rb") as f:
        return f.read()


# ---- PackageFuzzer: byte 0 even = stream of frames, odd = flags, type, payload

# tests/protocol/ProtocalHelperTest.cpp and NetPackageTest.cpp
FRAMES = {
    "login-plain": "00000043 00 00000000 00 0001 000000074B4F5645583031000000284535453946413142413331454344314145383446373543414141343734463341363633463035463402000005",
    "login-enciphered": "00000048 00 00009C0E 08 0001 C3203C5487C7AEC972A929D98ACD8B5F51C4B7A0FD3360B82A0AC1378ABAA9E64532D8C9C3147A6B60B9F026F2E26F2102EBD956C3F3590C153603DD66BB7FB9",
    "history-compressed-enciphered": "000000B8 00 00007524 09 4001 8B051347BD64F921EF7D1E08CA744D1568012744820D5A0DCD3D09A4F0E1CF7E6D6F3D6ED3D147F0AEFB507422F0C4777BDD07B6F0E2D1AAE0C172E52EA72DC536C6DAE285A1844D87EF78A854DF81F3F939724E885DD70BC79EE9D7965260B324D47BF4047B59BD3A93F34A1CBDAA94CEE720444A777E2C31B637DF7EFB77EA92132BFB034DE25D4BEE8127DB6189FF2152B1BBF982A82595BEFB222689BBA426EF5A5C95B0A8971FB226D6EE7EE135",
    "login-response-compressed": "00000038 00 00009971 09 1001 5D593C894EBE9CCAC080180807978D7E9D1E8E47BEFAD574AEEB84C90E22224E188F1EA5A4AF74CDB3629E69764B99A4",
    "logout-des": "00000010 00 00000000 04 0002 F8BBF4564BA69810",
    "unrequest-des": "00000010 00 00000000 04 3010 F8BBF4564BA69810",
    "legacy-logout": "0000000F 00 00000000 00 0002 00000003414243",
    "empty-payload": "00000008 00 00000000 00 0006",
    "unrequest-checksum": "0000000C 00 0000ABCD 08 3010 00000007",
}
stream = b""
for name, text in FRAMES.items():
    write("PackageFuzzer", "frame-" + name, b"\x00" + hx(text))
    stream += hx(text)
write("PackageFuzzer", "stream-all-frames", b"\x00" + stream)

# Payloads of tests/protocol/ProtocalMessagesTest.cpp with their types.
PAYLOADS = {
    0x3001: "0000000253480000000636303030303000000001000000020134FDF6FFFFFF10010000004D",
    0x3002: "00000002535A00000002000000063030303030310000000630303030303200004E21000000010134FDF7000000004E",
    0x3003: "00000002424B00000000000027170000000200000000010000004F",
    0x3004: "000000000000000000000000FFFFFFFF",
    0x3010: "00000007",
    0x3021: "0000000253480000000636303030303000000001000000020134FDF6FFFFFF100100000008394638364430383100000050",
    0x3022: "000000025348000000010000000636303030303000004E220000000100000000000000000000000051",
    0x3023: "00000002424B0000000300000005423030303100000005423030303200000005423030303300002717000000030134FDF50100000002616200000052",
    0x4021: "FFFFFFFB01",
    0x0001: "000000074B4F5645583031000000284535453946413142413331454344314145383446373543414141343734463341363633463035463402000005",
    0x0002: "00000003414243",
    0x1001: "00000004BBB6D3AD000000000000000300000001FFFFFFFF",
    0x1034: "0000000200000003647570",
    0x0024: "0000000571756F7465000000000000000000000001",
    0x1039: "000000016100000001620000000C3139322E3136382E312E313000001F41",
}
# Plain; compressed and enciphered; DES; scrambled without checksum.
WRAPS = {"plain": 0x00, "zip-aes": 0x03, "des": 0x04, "scramble": 0x18}
for number, payload in PAYLOADS.items():
    for wrap, flags in WRAPS.items():
        write("PackageFuzzer", "message-%04x-%s" % (number, wrap),
              b"\x01" + bytes([flags]) + struct.pack(">H", number) + hx(payload))

# ---- QuoterPackageFuzzer: byte 0 even = stream of frames, odd = flags, type, payload

# Frames as the quote client receives them: tests/net/KxQuoterClientTest.cpp
# and tests/peers/PeerCodecTest.cpp (history 42, compressed and enciphered;
# login answer 7, enciphered).
QUOTER_FRAMES = {
    "history-42": "00000038 00000059D9 09 4001 C049E11B67AB8A2EF505942F8B03DAFB1A72106987B448770D6368"
                  "2A3059FD05F2F5A89E2C5E4DBE4CB78F6416ECD82C",
    "login-answer-7": "00000028 000000CB3E 08 1001 7B29D8521B437F2ED63B573CD502152D566F378ED7810840C985"
                      "8905A46228B9",
}
quoter_stream = b""
for name, text in QUOTER_FRAMES.items():
    write("QuoterPackageFuzzer", "frame-" + name, b"\x00" + hx(text))
    quoter_stream += hx(text)
write("QuoterPackageFuzzer", "stream-all-frames", b"\x02" + quoter_stream)

# Payloads of every type the client reads: tests/protocol/QuoterPackageReaderTest.cpp
QUOTER_PAYLOADS = {
    "history": (0x4001, "0000000B 00000003 010203"),
    "daily": (0x4002, "00000002 5348 00004E22 00000004 00000001 07"),
    "daily-alt": (0x4022, "00000002 535A 00004E21 00000005 00000000"),
    "stockly": (0x4003, "00000002 5348 00000006 363030303030 00000001 00000002 00000002 00000003 00000001 09"),
    "kickout": (0x1034, "00000002 00000003 647570"),
    "login": (0x1001, "00000004BBB6D3AD000000000000000300000001FFFFFFFF"),
    "ecommerce": (0x1031, "B9E3B8E6"),
    "monitor": (0x0028, "323D357C393D6162637C24"),
    "market-status": (0x0011, "01 00000001 00000015 00016B48 535A 06 303030303031 00000002 01 01 00000002 00000005"),
}
# Plain; compressed and enciphered; with checksum 0.
QUOTER_WRAPS = {"plain": 0x00, "zip-aes": 0x03, "checksum-0": 0x08}
for name, (number, payload) in QUOTER_PAYLOADS.items():
    for wrap, flags in QUOTER_WRAPS.items():
        write("QuoterPackageFuzzer", "payload-%s-%s" % (name, wrap),
              b"\x01" + bytes([flags]) + struct.pack(">H", number) + hx(payload))

# ---- ZlibFuzzer: selector (low 3 bits reader, high bits prefix length), bytes

# tests/kxlib/ZlibHelpersTest.cpp
MARKER = b"ZiPeDiT"
PLAIN_STREAM = hx("789CF3CE2F4BAD50282CCD2F49552848ACCCC94F4CD151F02652500F00D74216F6")
ZERO_RUN = hx("789CEDC131010000 00C2A0F54F6D0D0FA0") + bytes(96) + hx("805703 86AF0001")
# tests/data/fast/SeriesCodecTest.cpp: sized blocks, raw and compressed.
BLOCK_RAW = hx("00000011 00 00000002 00000001 FFFFFFFF")
BLOCK_ZIP = hx("0000001B 01 789C636060 38C1C0C0C03E8A47F128C68E01FB8A0641")
write("ZlibFuzzer", "marker-stream", b"\x00" + MARKER + PLAIN_STREAM)
write("ZlibFuzzer", "marker-zero-run", b"\x00" + MARKER + ZERO_RUN)
write("ZlibFuzzer", "no-marker", b"\x01" + PLAIN_STREAM)
write("ZlibFuzzer", "tail-prefix-7", bytes([2 | (7 << 3)]) + MARKER + PLAIN_STREAM)
write("ZlibFuzzer", "after-prefix-5", bytes([3 | (5 << 3)]) + BLOCK_ZIP)
write("ZlibFuzzer", "sized-blocks", b"\x04" + BLOCK_RAW + BLOCK_ZIP + hx("0000000900000000 00"))

# ---- SeriesCodecFuzzer: selector (low 4 bits reader, bit 4 raw), unit, precision, column

# tests/data/fast/SeriesCodecTest.cpp
SERIES = [
    # (reader, raw, unit, precision, bytes, name)
    (0, 0, 1, 0, "80", "int-empty"),
    (0, 0, 86400, 0, "83062C48018081 82", "int-time-tags"),
    (0, 0, 100, 0, "8307E885C3", "int-unit-100"),
    (0, 0, 1, 2, "81016AB0", "int-precision-2"),
    (0, 0, 1, 1, "828F87", "int-truncating"),
    (2, 0, 1, 2, "830634A800E442AC", "double-prices"),
    (2, 0, 1, 9, "810047432380", "double-precision-9"),
    (1, 0, 1, 0, "83125017648081525017 6488", "int64-beyond-32-bits"),
    (3, 0, 1, 0, "8383818283838383838383", "int-list-common"),
    (3, 0, 1, 0, "82C18381828382848 4".replace(" ", ""), "int-list-own-lengths"),
    (3, 0, 2, 0, "82C180828283", "int-list-after-empty"),
    (5, 0, 1, 2, "82C182006 1D40143A88113C4".replace(" ", ""), "double-list"),
    (6, 0, 0, 0, "8386363030303030 84C6BDB0B2 80", "strings"),
    (6, 0, 0, 0, "83C280817A", "strings-non-positive-lengths"),
    (7, 0, 0, 0, "828281618262638081 64", "string-table-equal"),
    (7, 0, 0, 0, "83C18181618281628163 80", "string-table-unequal"),
    (0, 1, 1, 0, "0000000900000000 00", "raw-int-empty"),
    (0, 1, 7, 3, "00000011000000000200000001FFFFFFFF", "raw-ints"),
    (0, 1, 1, 0, "0000001B01789C63606038C1C0C0C03E8A47F128C68E01FB8A0641", "raw-ints-compressed"),
    (2, 1, 1, 2, "0000001100000000013FF8000000000000", "raw-double"),
    (4, 1, 1, 0, "0000001D0000000002FFFFFFFF00000001FFFFFFFFFFFFFFFE00000000", "raw-int64-list"),
    (3, 1, 1, 0, "00000015000000000200000001000000040000 0005".replace(" ", ""), "raw-int-list"),
    (8, 0, 0, 0, "077F7F7FFF 477F7F7FFF 8185616263", "numbers-and-strings"),
]
for reader, raw, unit, precision, text, name in SERIES:
    write("SeriesCodecFuzzer", name,
          bytes([reader | (0x10 if raw else 0)]) + struct.pack(">i", unit) + struct.pack(">b", precision)
          + hx(text.replace("\n", "")))

# ---- TemplateParserFuzzer: byte 0 even = XML text, odd = binary form

write("TemplateParserFuzzer", "templates-xml", b"\x00" + test_file("data", "fast", "data", "templates.xml"))
write("TemplateParserFuzzer", "records-xml",
      b"\x00" + test_file("data", "fast", "aggregate", "data", "records.xml"))
# tests/data/fast/XmlTemplateParserTest.cpp
write("TemplateParserFuzzer", "small-xml",
      b"\x00<MarketData><DataTypes><DataType id='5' category='double' unit='1' precision='2'/>"
      b"</DataTypes><Structs><Struct id='7' name='ab' granularity='60'><Fields>"
      b"<Field type='5' id='3'>x</Field></Fields></Struct></Structs></MarketData>")
write("TemplateParserFuzzer", "small-form-big-endian", b"\x01" + hx(
    "31 00000001 00000005 00000002 00000002 00000001 00000001 00000007 00000002 6162 0000003C"
    " 00000001 00000003 00000001 78 00000005"))
write("TemplateParserFuzzer", "small-form-host-order", b"\x01" + hx(
    "30 01000000 05000000 02000000 02000000 01000000 01000000 07000000 02000000 6162 3C000000"
    " 01000000 03000000 01000000 78 05000000"))

# ---- IncrementalCompressorFuzzer: selector (low 2 bits reader, bits 2-3 position), ...

# tests/data/fast/aggregate/compressor/IncrementalCompressorTest.cpp
BLOCKS = {
    "rows-big-endian":
        "01 00000002 00"
        "00000016 0134d6e6 5348 06 363030303030 00000006 00"
        "01 00000007 02 000000000000f83f 03 00000002 6162 11 00000002 00000001 fffffffe"
        "12 00000001 000000000000d03f 13 00000002 00000001 78 00000000"
        "00000015 00016b48 535a 06 303030303031 00000002 01 01 00000005 ffffffff",
    "rows-little-endian":
        "00 02000000 00"
        "16000000 e6d63401 5348 06 363030303030 06000000 00"
        "01 07000000 02 000000000000f83f 03 02000000 6162 11 02000000 01000000 feffffff"
        "12 01000000 000000000000d03f 13 02000000 01000000 78 00000000"
        "15000000 486b0100 535a 06 303030303031 02000000 01 01 05000000 ffffffff",
    "columns": "01 00000003 01 08 00000014 5348 06 363030303030 0134d6e6 0134d6e7 0134d6e8"
               "00000002 00000005 90089a8183 00000004 80858080",
    "empty": "0100000000",
    "single": "0100000001 00000014 0134d6e6 5348 06 363030303030 00000002 00 02 0000000000002540 01 00000005",
}
for name, text in BLOCKS.items():
    write("IncrementalCompressorFuzzer", "block-" + name, b"\x00" + hx(text))
    write("IncrementalCompressorFuzzer", "module-" + name, b"\x03" + hx(text))
write("IncrementalCompressorFuzzer", "block-behind-two-bytes", b"\x08\xee\xee" + hx(BLOCKS["columns"]))
COLUMNS = {
    "double-prices": (8, 1, 2, "90089a8183"),
    "int-fives": (8, 1, 0, "80858080"),
    "width-4": (4, 1, 0, "80045c"),
}
for name, (width, unit, precision, text) in COLUMNS.items():
    write("IncrementalCompressorFuzzer", "column-" + name,
          b"\x01" + bytes([width]) + struct.pack(">i", unit) + struct.pack(">b", precision) + hx(text))
# tests/data/fast/aggregate/StructValueTest.cpp
write("IncrementalCompressorFuzzer", "keys", b"\x02" + hx(
    "00004e21 0134d6e6 5348 06 363030303030"
    " 00002717 424b 05 4230303031"
    " 00000003 00016b48 5348"))

# ---- MonitorMsgFuzzer: the text

# tests/protocol/MonitorMsgTest.cpp
for i, text in enumerate([b"2=30|12=|13=ABC|$", b"2=5|2=7|$", b"2=5|x|9=a|$", b"9=a=b|$", b"+4=a|-3=b|$",
                          b"2=5|9=abc", b"2=1|$9=after|", b"99999999999=a|$", b"2=-7|9=x|13=c|$2=30|$",
                          b"2=30|9=RGF0YURlZi54bWw@|12=RGF0YURlZi54bWw=|$"]):
    write("MonitorMsgFuzzer", "text-%d" % i, text)

# ---- RecordCodecFuzzer: selector (bit 0 day-bar entry, bits 1-3 value type or key), record

# tests/data/disk/RecordCodecTest.cpp (value types: int, double, string, int vector,
# double vector, string vector; 6 is the series key)
RECORDS = [
    (0, 0, "00 | 00 00 00 01 | 00 00 00 64 | 00 00 00 A0 | 00 00 00 02 | 00 00 00 64 | 00 00 00 05 | 00 00 00 A0 | 00 00 00 07",
     "stockly-int-two-items"),
    (0, 0, "01 00 00 00 01 00 00 00 64 00 00 00 64 00 00 00 01 00 00 00 64 FF FF FF FF", "stockly-int-one-item"),
    (1, 1, "00 00 00 00 02 00 00 00 06 30 30 30 30 30 31 00 00 00 00 C0 04 00 00 00 00 00 06 36 30 30 30 30 30 00 00 00 00 3F F0 00 00",
     "daily-double"),
    (5, 1, "01 00 00 00 01 00 00 00 06 36 30 30 30 30 30 00 00 00 03 00 00 00 01 61 00 00 00 00 00 00 00 04 C6 D6 B7 A2",
     "daily-string-vector"),
    (4, 0, "00 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 02 00 00 00 01 00 00 00 01 99 99 99 9A 3F B9 99 99 00 00 00 02 00 00 00 00",
     "stockly-double-vector"),
    # tests/data/cache/TStocklyKeyTest.cpp
    (6, 0, "00000002 5348 00000006 363030303030 00000001 00000002 00000003", "stockly-key"),
]
for kind, daily, text, name in RECORDS:
    write("RecordCodecFuzzer", name, bytes([(kind << 1) | daily]) + hx(text))

# ---- LegacyMessageFuzzer: selector (low 7 bits: message in file-name order, bit 7: also a
# record block), payload

LEGACY = sorted(f[:-2] for f in os.listdir(os.path.join(ROOT, "src", "protocol", "legacy"))
                if f.startswith("Net") and f.endswith(".h"))


def legacy_seed(name, payload, records=False):
    write("LegacyMessageFuzzer", name + ("-records" if records else ""),
          bytes([LEGACY.index(name) | (0x80 if records else 0)]) + payload)


# tests/protocol/legacy/LegacyLayoutTest.cpp: the golden payload of each layout() case.
layout_test = test_file("protocol", "legacy", "LegacyLayoutTest.cpp").decode()
for segment in layout_test.split("layout(")[1:]:
    match = re.match(r'\s*"(\w+)"', segment)
    if not match or match.group(1) not in LEGACY:
        continue
    literals = re.findall(r'"((?:[^"\\]|\\.)*)"', segment.split("\n        layout")[0])[1:]
    hexes = [text for text in literals if re.fullmatch(r"[0-9A-Fa-f ]*", text)]
    if hexes:
        legacy_seed(match.group(1), hx("".join(hexes)))
# A record block behind each message that may carry one.
for name in LEGACY:
    if "Response" in name or name == "NetQueryData":
        legacy_seed(name, hx(BLOCKS["rows-big-endian"]), records=True)
legacy_seed("NetDataDescription", hx(
    "31 00000001 00000005 00000002 00000002 00000001 00000001 00000007 00000002 6162 0000003C"
    " 00000001 00000003 00000001 78 00000005"))

# ---- BrokerPackageFuzzer: the package

# tests/protocol/broker/KxPackageTest.cpp
BROKER = {
    "empty": "01020304 00000000",
    "negative-int": "01020304 00000001 00003901 FFFFFFFE",
    "double": "01020304 00000001 00001303 4028B0A3D70A3D71",
    "uchar": "01020304 00000001 00000B04 31",
    "gbk-text": "01020304 00000001 00004505 00000004 D2F8D0D0",
    "text-with-zero": "01020304 00000001 00003A05 00000003 610062",
    "extension-flag": "01020304 00000001 01000001 00000000",
    "key-without-value": "01020304 00000001 00005502",
    "every-kind": "000001020000000a00005501000001910000550200001403bfe000000000000000000b04310000450500000004d2f8d0d000"
                  "0002060000000300ff070000030700000002ffffffff0001000000000909000039010000000500003901fffffff9aabb",
}
for name, text in BROKER.items():
    write("BrokerPackageFuzzer", name, hx(text))

# ---- BlogAnswerFuzzer: byte 0 even = answer frame body, odd = flags, type, plain payload

# tests/net/BlogFramesTest.cpp: request 42, type 1, masked and compressed <blog id="1"/>.
write("BlogAnswerFuzzer", "golden-answer", b"\x00" + hx("010000002A0900016E8AA55FDCDF5941DE5AA7432442C4A11516373B15FB"))
for flags in range(4):
    write("BlogAnswerFuzzer", "wrapped-%d" % flags, b"\x01" + bytes([flags]) + b"\x00\x01" + b'<blog id="1"/>')

# ---- BlogReplyFuzzer: mode byte (0 blog payload, 1 picture payload, 2 blog document,
# 3 picture document), then the bytes

# tests/control/blogcommander/BlogReplyParserTest.cpp: the golden payloads.
write("BlogReplyFuzzer", "blog-payload-golden", b"\x00" + hx(
    "01020304A0B0C0D0000000283C75726C3E2F706F7374733F783D313C2F75726C3E3C6461746120737563636573733D2231222F3E"))
write("BlogReplyFuzzer", "picture-payload-golden", b"\x01" + hx(
    "0000000000000000000000000000002C3C696D67206E616D653D22612E706E672220636F6E74656E745F747970653D22696D616765"
    "2F706E67222F3E0000000A89504E470D0A1A0A0000"))
write("BlogReplyFuzzer", "picture-document", b"\x03" + b'<img name="a.png" content_type="image/png"/>')

# One document per container of the handler table, in the shapes of the
# tests' items (tests/peers/BlogPeerDocuments.cpp).
BLOG_DOCUMENTS = {
    "posts": '<posts><post id="1001" user_id="1002" feed_id="1003" root_post_id="1006" is_favor="1" '
             'pic="p" user_nickname="n"><post_content>c</post_content>'
             '<post_root_post_content>r</post_root_post_content><collected_time>t</collected_time></post>'
             '<comment id="9"/></posts>',
    "post_detail": '<post_detail id="3"><post_detail_content>d</post_detail_content>'
                   '<post_detail_root_post_content>rd</post_detail_root_post_content></post_detail>',
    "comments": '<comments><comment type="0" id="1" root_post_id="2"><comment_content>c</comment_content>'
                '<comment_root_post_content>r</comment_root_post_content></comment>'
                '<comment id="3" post_id="4" root_comment_user_id="5">'
                '<comment_root_comment_content>a</comment_root_comment_content></comment></comments>',
    "users": '<users><user id="7" nickname="n" sex="" last_post_id="x" vertified="2">'
             '<user_last_post_content>l</user_last_post_content></user></users>',
    "user_detail": '<user_detail id="9" rec_type="1"><user_detail_comment>c</user_detail_comment>'
                   '<user_detail_v_reason>v</user_detail_v_reason></user_detail>',
    "invitation_users": '<invitation_users><user_detail id="10"/><user_detail id="11"/></invitation_users>',
    "recommended_users": '<recommended_users><user_detail id="12"/></recommended_users>',
    "guess_users": '<guess_users><guess_user id="13"><middle_users total_count="5">'
                   '<middle_user id="1" head="h" nickname="n"/><middle_user/></middle_users></guess_user>'
                   '</guess_users>',
    "letters": '<letters><letter id="15" sender_id="1" recipient_vertified="1">'
               '<letter_content>x</letter_content></letter></letters>',
    "letter_groups": '<letter_groups><letter_group id="17" count="3" last_letter_id="4">'
                     '<last_letter_content>y</last_letter_content></letter_group></letter_groups>',
    "stocks": '<stocks><stock market="SH" code="600000" current_price="12.5" rate="-0.37"/></stocks>'
              '<stock_detail code="000001"><stock_detail_intro>i</stock_detail_intro></stock_detail>',
    "topics": '<topics><topic post_count="2"><topic_content>t</topic_content></topic></topics>'
              '<topic_detail><topic_detail_intro>i</topic_detail_intro></topic_detail>',
    "user_setting_info": '<user_setting_info user_id="24" sex="1" sex_limit="0"><comment>c</comment>'
                         '</user_setting_info>',
    "tips": '<tips comment="1" atme="2" post="3" follow="4" letter="5" user_vertified="1"/>',
    "parsed_content": '<parsed_content short_url_scheme="http" short_url_domain="t.kx">see '
                      '<a>http://t.kx/1</a></parsed_content>',
    "rss": '<rss><channel><feed_id>27</feed_id><title>t</title><if_subscribed>1</if_subscribed></channel></rss>',
    "rss_posts": '<rss_posts><rss_post><post_id>29</post_id><has_read>true</has_read></rss_post></rss_posts>',
    "news_contents": '<news_contents><news_content><post_id>31</post_id><content><text>a</text>'
                     '<image>http://img.kx/1.png</image><video>v</video></content></news_content>'
                     '</news_contents>',
    "rss_comments": '<rss_comments><rss_comment><comment_id>33</comment_id></rss_comment></rss_comments>',
    "rss_shares": '<rss_shares><rss_share><post_id>12</post_id><transfer_id>34</transfer_id></rss_share>'
                  '</rss_shares>',
    "group_id": '<group_id>g-37</group_id>',
    "movements": '<movements><movement><action_type>4</action_type><rss_comment><post_id>45</post_id>'
                 '<feed_id>007</feed_id></rss_comment></movement><movement><action_type>0</action_type>'
                 '<rss_share><post_id>15</post_id></rss_share></movement></movements>',
    "rss_personal_info": '<rss_personal_info><user_id>42</user_id><if_follow>1</if_follow></rss_personal_info>',
    "feed_groups": '<feed_groups><feed><feed_id>1</feed_id><unread_count>4</unread_count></feed>'
                   '<feed_group><group_id>7</group_id><feed><feed_id>3</feed_id></feed></feed_group>'
                   '</feed_groups>',
}
for name, body in BLOG_DOCUMENTS.items():
    document = ('<?xml version="1.0" encoding="UTF-8"?><data interface_name="%s" success="1" more="1">%s</data>'
                % (name, body)).encode("utf-8")
    write("BlogReplyFuzzer", "document-" + name, b"\x02" + document)
    text = b"<url>/weibo/" + name.encode() + b"</url>" + document
    write("BlogReplyFuzzer", "payload-" + name, b"\x00" + struct.pack(">IIi", 0, 0, len(text)) + text)
# Subscription groups at the limit of 32 levels.
nested = "<data><feed_groups>" + "<feed_group>" * 31 + "</feed_group>" * 31 + "</feed_groups></data>"
write("BlogReplyFuzzer", "document-feed-groups-32", b"\x02" + nested.encode())
# ---- ExpressionFuzzer: byte 0 % 3 = 0 infix formula, 1 postfix form, 2 title template (byte 0 / 3
#      odd: previous values given; then a selector: bits 0-1 field count, bits 2-7 the fields)

# tests/canvas/manager/ExpressionEvaluatorTest.cpp
FORMULAS = ["(12.5-10)/10*100", "p(2,3)+1", "5/0", "2*-3", "1.5e2", "-(1+2)", "e(0)+l(1)", "p(1+2,2)",
            "4*-(1+1)", "1e-05*1e+05", "(1+2", "1 2", "2e(1)", "1.79769e+308/2"]
for i, text in enumerate(FORMULAS):
    write("ExpressionFuzzer", "infix-%d" % i, b"\x00" + text.encode())
for i, text in enumerate(["n12.5 n10 - n10 / n100 * @", "n1 n2 + m @", "n-3 n2 * @", "3 4 + @"]):
    write("ExpressionFuzzer", "postfix-%d" % i, b"\x01" + text.encode())
# tests/canvas/manager/IndexTitleTest.cpp: one field, two fields, a previous value.
for name, mode, selector, text in [("one-field", 2, (2 << 2) | 1, "%1%*100"),
                                   ("two-fields", 2, (1 << 2) | 2, "(%1%-%2%)/%2%*100"),
                                   ("previous", 5, 2, "%1%-%2%")]:
    write("ExpressionFuzzer", "title-" + name, bytes([mode, selector]) + text.encode())
# ---- IndexTextFuzzer: byte 0 % 3 = 0 line formula (byte 1 % 7 values given), 1 parameter list
#      (byte 1 odd: "~", else "|"), 2 a stored parameter text applied by an index (params 5|10, 1..250)

# tests/canvas/index/IndexTest.cpp
for i, text in enumerate(["%1%*2", "%1%-%2%", "%1%/", "(%1%+%2%)/%3%*100%%", "%0%", "%9%", "100%"]):
    write("IndexTextFuzzer", "formula-%d" % i, bytes([0, 3]) + text.encode())
for i, text in enumerate(["5|10", "8~16.5", "5|x", "5|inf", "", "5|"]):
    write("IndexTextFuzzer", "list-%d" % i, bytes([1, 1 if "~" in text else 0]) + text.encode())
for i, text in enumerate(["7|14", "5|10|20", "0|10", "5|251", "5|nan"]):
    write("IndexTextFuzzer", "stored-%d" % i, bytes([2, 0]) + text.encode())
# ---- WebMessageFuzzer: byte 0 even = a page's message text (code 1), odd = the allow-list setting

# tests/canvas/popview/WebMessageTextTest.cpp
WEB_MESSAGES = ["title=A&size=400,300", " title = \u8d26\u6237 \u4fe1\u606f & size = 520 , 360 ",
                "size=400,300&title=B&other=1", "title=a=b", "title=first&title=second", "title", "&&=&",
                "size=400", "size=400,300,200", "size=a,b", "size=0,300", "size=-400,300", "size=99999999999,1",
                "size=,"]
for i, text in enumerate(WEB_MESSAGES):
    write("WebMessageFuzzer", "message-%d" % i, b"\x00" + text.encode("utf-8"))
# tests/canvas/popview/WebAllowListTest.cpp: the entries one by one and a setting of several.
WEB_ORIGINS = ["https://www.example.com", "HTTPS://WWW.Example.COM:8443/some/path?q=1", "service.example.com",
               "http://127.0.0.1:8080", "http://localhost", "http://[::1]:9000", "http://www.example.com",
               "file:///etc/passwd", "javascript:alert(1)", "https://host:99999", "service.example.com\u0085"]
for i, text in enumerate(WEB_ORIGINS):
    write("WebMessageFuzzer", "origin-%d" % i, b"\x01" + text.encode())
write("WebMessageFuzzer", "origins-setting",
      b"\x01 https://a.example.com, http://127.0.0.1:8080\thttp://evil.example https://b.example.com:8443 ")
# ---- UpdateProtocolFuzzer: byte 0 % 3 == 0 frame body, 1 type and plain message, 2 version file

# tests/update/UpdateProtocolTest.cpp: the list and piece frames (bodies, without the length word).
UPDATE_FRAMES = {
    "list": "00000000000011015A695065446954789C63606060626060E0D24FCACCD34FD44BC9C901F244567D39267BE7E88B45B7F6DDE3"
            "B7F6D0B9B96EA5B32F509C950102B8F58B5213537253F54A2A4A40CA0FBF5F36E197FD5D3D55B556BBB7E9AC16AF84CA2C181898"
            "5F4095B303000BEB1DD9",
    "piece": "00000000000011045A695065446954789C636060E0D24FCACCD34FD44BC9C961606060CD48CDC9C9073218192080110079A10588",
}
for name, text in UPDATE_FRAMES.items():
    write("UpdateProtocolFuzzer", "frame-" + name, b"\x00" + hx(text))
UPDATE_LIST = ("000000020000000A2F62696E2F612E646C6C00000014AAF4C61DDCC5E8A2DABEDE0F3B482CD9AEA9434D0000000500000000"
               "0000000B2F726561646D652E74787400000014C3EFA690FA3FDD2E2526853EED670538EA127638000003E800000000"
               "00000007")
write("UpdateProtocolFuzzer", "message-list", b"\x01" + struct.pack(">H", 0x1101) + hx(UPDATE_LIST))
write("UpdateProtocolFuzzer", "message-piece", b"\x01" + struct.pack(">H", 0x1104)
      + hx("0000000A2F62696E2F612E646C6C0000000568656C6C6F000000010000000000000001"))
write("UpdateProtocolFuzzer", "version-file", b"\x02" + hx(UPDATE_LIST[:-8]))
# ---- BrowseDefFuzzer: the whole input is the browse column definitions XML

# tests/canvas/grid/BrowseDefManagerTest.cpp: its fixture and the shipped definitions.
write("BrowseDefFuzzer", "cases", test_file("canvas", "grid", "data", "browse_desc_cases.xml"))
with open(os.path.join(ROOT, "runtime", "conf", "browse_desc_qt.xml"), "rb") as f:
    write("BrowseDefFuzzer", "shipped", f.read())
write("BrowseDefFuzzer", "one-column", b'<b><browse id="1" name="x" width="0x40" data="1,2|3" fields="1,2,3"/></b>')
# ---- PinyinSearchFuzzer: byte 0 % 16 the length of the typed text, the typed text, then a GBK name

# tests/canvas/manager/PinyinInitialsTest.cpp: its names and typed texts.
PINYIN_CASES = [("YH", "平安银行"), ("", "长城"), ("DJG", "单晶硅"), ("ST", "*ST长油"), ("LSW", "乐视网"),
                ("PFA1", "pf-a (1)"), ("ST", "ＳＴ银行"), ("", "ｚ"), ("P", "盤"), ("500", "S&P500"),
                ("银行", "平安银行"), ("S", "单单单单单单单单")]
for i, (typed, name) in enumerate(PINYIN_CASES):
    t = typed.encode("gbk")
    write("PinyinSearchFuzzer", "name-%d" % i, bytes([len(t)]) + t + name.encode("gbk"))
write("PinyinSearchFuzzer", "lone-lead", b"\x01P" + "平安".encode("gbk") + b"\xb0")
# ---- ServiceReplyFuzzer: byte 0 even = a get_url or get_token reply, odd = a friends timeline reply

# tests/canvas/panel/ServiceNoticesTest.cpp: its replies.
SERVICE_REPLIES = [
    "<root><hash><status>success</status><token>a=1&amp;b</token></hash></root>",
    "<root><hash><status>success</status><token>T2</token><title>\u6ce1\u6ce1</title>"
    "<call_url>http://127.0.0.1:8080/paopao.html</call_url></hash></root>",
    "<root><hash><status>success</status><url>http://127.0.0.1:8080/plain.html?open_ie=1</url>"
    "<call-url>https://example.com/call</call-url><call-key>b</call-key></hash></root>",
    "<root><hash><status>success</status><url>http://127.0.0.1:8080/plain.html</url><call-key>gone</call-key>"
    "<hide>-1</hide><title>T</title><size>420,300</size></hash></root>",
    "<root><hash><status>fail</status><msg-info>\u7b2c\u4e00\u6bb5#XJFCD#\u7b2c\u4e8c\u6bb5</msg-info>"
    "<msg-size>320,200</msg-size><msg-url>https://example.com/more</msg-url></hash></root>",
]
for i, text in enumerate(SERVICE_REPLIES):
    write("ServiceReplyFuzzer", "hash-%d" % i, b"\x00" + text.encode("utf-8"))
TIMELINES = [
    "<root><record><id>7</id><type>7</type><tip>\u7532</tip></record><record><id>8</id><type>1</type></record>"
    "<record><id>7</id><type>7</type></record><record><id>9</id><type>99</type></record></root>",
    "<root/>",
]
for i, text in enumerate(TIMELINES):
    write("ServiceReplyFuzzer", "timeline-%d" % i, b"\x01" + text.encode("utf-8"))
