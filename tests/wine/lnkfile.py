"""Reader of shell link files (.lnk), after the published shell link binary format.

    link = lnkfile.load(path, "cp1250")
    link.target, link.description, link.workdir, link.arguments, link.icon, link.hotkey, link.show

The target is the link information's local base path (with its common path
suffix); ANSI texts are decoded with the code page given, the string data in
UTF-16 when the link says so.
"""
import struct

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


class LinkError(ValueError):
    pass


def _cstring(data, at, codepage):
    end = data.index(b"\0", at)
    return data[at:end].decode(codepage)


def _wstring(data, at):
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


class Link:
    def __init__(self, data, codepage="cp1252"):
        if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
            raise LinkError("not a shell link")
        self.flags, self.attributes = struct.unpack_from("<II", data, 20)
        self.icon_index, self.show, self.hotkey = struct.unpack_from("<iIH", data, 56)
        at = 76
        if self.flags & HAS_ID_LIST:
            at += 2 + struct.unpack_from("<H", data, at)[0]
        self.target = ""
        if self.flags & HAS_LINK_INFO:
            size, header, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
            if info_flags & 1:
                self.target = _cstring(data, at + base, codepage)
                if header >= 0x24:
                    unicode_base = struct.unpack_from("<I", data, at + 28)[0]
                    if unicode_base:
                        self.target = _wstring(data, at + unicode_base)
                self.target += _cstring(data, at + suffix, codepage) if suffix else ""
            at += size
        strings = []
        for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION):
            if not self.flags & flag:
                strings.append("")
                continue
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            if self.flags & IS_UNICODE:
                strings.append(data[at:at + 2 * count].decode("utf-16-le"))
                at += 2 * count
            else:
                strings.append(data[at:at + count].decode(codepage))
                at += count
        # Wine counts the terminating NUL as a character of the string; Windows does not.
        strings = [t[:-1] if t.endswith("\0") else t for t in strings]
        self.description, self.relative_path, self.workdir, self.arguments, self.icon = strings
        if at > len(data):
            raise LinkError("the link ends inside its strings")

    def __repr__(self):
        return "Link(target=%r, description=%r, workdir=%r)" % (self.target, self.description, self.workdir)


def load(path, codepage="cp1252"):
    with open(path, "rb") as f:
        return Link(f.read(), codepage)
