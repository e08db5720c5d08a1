"""Reader of Wine's registry files (system.reg for HKEY_LOCAL_MACHINE, user.reg
for HKEY_CURRENT_USER), as the wine server writes them when it ends.

    hive = regfile.load(prefix + "/system.reg")
    hive.value(r"Software\\Halvick Software\\Tovan", "SetupLang")  # -> (type, data) or None

Types are the Windows numbers (REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3,
REG_DWORD 4, REG_MULTI_SZ 7). String data comes back as text without its
terminating NUL; a REG_SZ value the server stored without that NUL comes back
as type 1 with bytes, so a check can tell the two apart.
"""

REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ = 1, 2, 3, 4, 7


def _unquote(text, start):
    """The quoted string at text[start] (a double quote): (value, index behind it)."""
    assert text[start] == '"', text
    out, i = [], start + 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return "".join(out), i + 1
        if c == "\\" and i + 1 < len(text):
            e = text[i + 1]
            if e == "x":
                j = i + 2
                while j < len(text) and j < i + 6 and text[j] in "0123456789abcdefABCDEF":
                    j += 1
                out.append(chr(int(text[i + 2:j], 16)))
                i = j
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0", "a": "\a", "b": "\b", "f": "\f",
                        "v": "\v", "e": "\x1b"}.get(e, e))
            i += 2
            continue
        out.append(c)
        i += 1
    raise ValueError("unterminated string: " + text)


def _hex_bytes(text):
    return bytes(int(b, 16) for b in text.replace(" ", "").split(",") if b)


def _string_data(raw):
    """REG_SZ-like bytes (UTF-16LE) to text when they end in a NUL, else None."""
    if len(raw) >= 2 and len(raw) % 2 == 0 and raw[-2:] == b"\0\0":
        return raw[:-2].decode("utf-16-le")
    return None


class Hive:
    def __init__(self):
        self.keys = {}  # lower-case key path -> {lower-case value name: (name, type, data)}
        self.names = {}  # lower-case key path -> key path as written

    def key(self, path):
        """The values of a key as {name: (type, data)}, or None when the key is absent."""
        values = self.keys.get(path.lower())
        return None if values is None else {name: (t, d) for name, t, d in values.values()}

    def exists(self, path):
        """True when the key is there, also as a mere parent of other keys."""
        low = path.lower()
        return low in self.keys or any(k.startswith(low + "\\") for k in self.keys)

    def value(self, path, name):
        values = self.keys.get(path.lower())
        if values is None:
            return None
        entry = values.get(name.lower())
        return None if entry is None else entry[1:]

    def subkeys(self, path):
        prefix = path.lower() + "\\"
        return sorted({self.names[k][len(prefix):].split("\\")[0] for k in self.keys if k.startswith(prefix)})


def parse(text):
    hive = Hive()
    current = None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        while line.endswith("\\") and not line.endswith("\\\\") and i < len(lines):
            line = line[:-1] + lines[i].strip()
            i += 1
        if line.startswith("["):
            end = line.rindex("]")
            path = line[1:end].replace("\\\\", "\\")
            current = hive.keys.setdefault(path.lower(), {})
            hive.names[path.lower()] = path
            continue
        if current is None or not line or line[0] not in '"@':
            continue
        if line[0] == "@":
            name, at = "", 1
        else:
            name, at = _unquote(line, 0)
        assert line[at] == "=", line
        data = line[at + 1:]
        if data.startswith('"'):
            value = (REG_SZ, _unquote(data, 0)[0])
        elif data.startswith("str(") and '):"' in data:
            kind = int(data[4:data.index(")")], 16)
            value = (kind, _unquote(data, data.index('"'))[0])
        elif data.startswith("dword:"):
            value = (REG_DWORD, int(data[6:], 16))
        elif data.startswith("hex:"):
            value = (REG_BINARY, _hex_bytes(data[4:]))
        elif data.startswith("hex("):
            kind = int(data[4:data.index(")")], 16)
            raw = _hex_bytes(data[data.index(":") + 1:])
            text_data = _string_data(raw) if kind in (REG_SZ, REG_EXPAND_SZ) else None
            value = (kind, text_data if text_data is not None else raw)
        else:
            continue
        current[name.lower()] = (name,) + value
    return hive


def load(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return parse(f.read())
