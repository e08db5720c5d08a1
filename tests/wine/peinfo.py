"""Resources of a PE file, walked from its headers (standard library only)."""
import struct


RELOCS_STRIPPED = 0x0001


def characteristics(data):
    """The file header's characteristics."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, pe + 22)[0]


def directory(data, index):
    """(rva, size) of a data directory of the optional header (PE32)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<II", data, pe + 24 + 96 + 8 * index)


def file_offset(data, rva):
    """Where the bytes of an RVA stand in the file; ValueError outside the sections."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    table = pe + 24 + optional_size
    for i in range(count):
        vsize, va, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if va <= rva < va + max(vsize, raw_size):
            return raw + rva - va
    raise ValueError("RVA %#x outside the sections" % rva)


def relocation_blocks(data):
    """[(page rva, entries)] of the base-relocation directory (directory 5), read
    from the file's bytes; ValueError when a block runs past the directory or
    the file."""
    rva, size = directory(data, 5)
    if size == 0:
        return []
    at = file_offset(data, rva)
    end = at + size
    if end > len(data):
        raise ValueError("the relocation directory runs past the file's end")
    blocks = []
    while at < end:
        page, block_size = struct.unpack_from("<II", data, at)
        if block_size < 8 or at + block_size > end:
            raise ValueError("relocation block of %d bytes at %#x" % (block_size, at))
        blocks.append((page, (block_size - 8) // 2))
        at += block_size
    return blocks


def resources(data, kind):
    """[(name or id, bytes)] of every resource of the given type (a name such as
    "EXE" or a number)."""
    rsrc_rva, _ = directory(data, 2)

    def offset(rva):
        return file_offset(data, rva)

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, value = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length, = struct.unpack_from("<H", data, at)
                name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, value & 0x7FFFFFFF

    found = []
    for k, names in entries(0):
        if k != kind:
            continue
        for name, languages in entries(names):
            for _, leaf in entries(languages):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.append((name, data[offset(rva):offset(rva) + size]))
    return found
