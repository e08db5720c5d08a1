// Pictures: sharing and copy-on-write, the RLE8 decoder, loading bitmap resources,
// composing with the transparent index, presenting on the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/memory.h"
#include "core/memory_internal.h"
#include "hostwin/host_control.h"
#include "hostwin/host_memory.h"
#include "tests/host/support/program_state.h"
#include "tests/host/support/setup_fixture.h"
#include "tools/wizardpics/artwork.h"
#include "wizard/picture.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Short name for the transparent index: it fills new, detached and cleared pictures, and composing
// never copies a source pixel equal to it.
const uint8_t T = kTransparentIndex;

// Adds nothing to ProgramTest; PresentTest below derives from it to add a window and a palette.
class PictureTest : public ProgramTest {};

// A bitmap resource: BITMAPINFOHEADER, colours x 4 bytes of colour table, bits.
Bytes Bitmap(int32_t width, int32_t height, uint32_t compression, const Bytes& bits, uint32_t clrUsed = 0,
             uint16_t bitCount = 8, size_t tableEntries = 256) {
  // The vector starts zeroed, so every header field not written below stays 0; the table size
  // follows tableEntries rather than clrUsed, so a case can make the two disagree.
  Bytes b(40 + tableEntries * 4);
  // Offsets follow BITMAPINFOHEADER: 0 size, 4 width, 8 height, 12 planes, 14 bit count, 16
  // compression, 20 image size, 32 colours used.
  PutLe32(b, 0, 40);
  PutLe32(b, 4, static_cast<uint32_t>(width));
  PutLe32(b, 8, static_cast<uint32_t>(height));
  // Planes is a 16-bit field; its high byte is already 0.
  b[12] = 1;
  b[14] = static_cast<uint8_t>(bitCount);
  PutLe32(b, 16, compression);
  // The image size is the byte count of the bits exactly as given, compressed or not.
  PutLe32(b, 20, static_cast<uint32_t>(bits.size()));
  PutLe32(b, 32, clrUsed);
  // Entry i holds blue i, green 255 - i and red i / 2, so the table is not all zeros and each
  // entry differs from its neighbours.
  for (size_t i = 0; i < tableEntries; i++) {
    b[40 + 4 * i] = static_cast<uint8_t>(i);
    b[41 + 4 * i] = static_cast<uint8_t>(255 - i);
    b[42 + 4 * i] = static_cast<uint8_t>(i / 2);
  }
  // The bits follow the colour table directly, with no gap between them.
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

// A plain RLE8 encoder for test images (rows bottom first): runs of three or more
// equal bytes become encoded runs, the rest absolute runs (single bytes as runs of 1).
Bytes EncodeRle8(const std::vector<Bytes>& rows) {
  Bytes out;
  for (const Bytes& row : rows) {
    size_t i = 0;
    while (i < row.size()) {
      // Counts equal bytes from i, capped at 255 because an RLE8 count is one byte.
      size_t run = 1;
      while (i + run < row.size() && run < 255 && row[i + run] == row[i]) run++;
      if (run >= 3) {
        out.insert(out.end(), {static_cast<uint8_t>(run), row[i]});
        i += run;
        continue;
      }
      // This scan always takes at least one byte, because the run check above already found fewer
      // than three equal bytes at i; the loop cannot stall.
      size_t literal = 0;  // up to the next run of three
      while (i + literal < row.size() && literal < 255) {
        size_t j = i + literal;
        // Stops in front of three equal bytes so that they can become an encoded run on the next
        // pass.
        if (j + 2 < row.size() && row[j] == row[j + 1] && row[j] == row[j + 2]) break;
        literal++;
      }
      // Absolute mode needs a count of at least 3, since 0,1 and 0,2 are the end-of-bitmap and
      // delta escapes. Example: row {5, 5, 6, 6, 6} gives {1,5}{1,5} here, then {3,6}, then 0,0.
      if (literal < 3) {
        for (size_t k = 0; k < literal; k++) out.insert(out.end(), {1, row[i + k]});
      } else {
        out.insert(out.end(), {0, static_cast<uint8_t>(literal)});
        out.insert(out.end(), row.begin() + i, row.begin() + i + literal);
        // An absolute run is padded to an even length so the next pair starts on a 16-bit
        // boundary.
        if (literal % 2) out.push_back(0);
      }
      i += literal;
    }
    // Every row, the last included, ends with an end-of-line escape before the final end of
    // bitmap.
    out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  return out;
}

// A 28 x 28 bullet: a ring and a disc on a transparent square.
std::vector<Bytes> BulletRows() {
  std::vector<Bytes> rows(28, Bytes(28, T));
  for (int r = 0; r < 28; r++)
    for (int k = 0; k < 28; k++) {
      // Doubled coordinates put the centre at 13.5, so d is four times the squared distance: d <
      // 26 * 26 means a radius under 13 and d < 16 * 16 a radius under 8.
      int dx = 2 * k - 27, dy = 2 * r - 27, d = dx * dx + dy * dy;
      // The inner disc cycles through indexes 2 to 7 along diagonals, the ring is 225, and the
      // four corners stay transparent.
      if (d < 26 * 26) rows[r][k] = d < 16 * 16 ? static_cast<uint8_t>(2 + (r + k) % 6) : 225;
    }
  return rows;
}

std::vector<uint8_t> Pixels(const Picture& p) {
  // Copies exactly Width x Height bytes, so these tests expect the pixel area without any row
  // padding.
  return std::vector<uint8_t>(p.Pixels(), p.Pixels() + p.Width() * p.Height());
}

// A picture whose every pixel differs from its neighbours' and from 231.
Picture Patterned(int32_t width, int32_t height) {
  Picture p;
  EXPECT_TRUE(SetPictureSize(p, width, height));
  // The values run from 0 to 199, so none is ever transparent and every pixel of a source is
  // drawn.
  for (int32_t i = 0; i < width * height; i++) p.WritablePixels()[i] = static_cast<uint8_t>(i % 200);
  return p;
}

// ---- DecodeRle8

struct DecodeCase {
  const char* name;
  int32_t stride;
  int32_t destinationLength;
  // Raw RLE8 bytes, rows bottom first.
  Bytes source;
  Bytes expected;  // the whole destination; 0xEE marks bytes left untouched
  // Number of source bytes read, escapes and pad bytes included.
  int32_t consumed;
  // True only when the 0,1 escape was read, not when the source or the destination ran out.
  bool endOfBitmap;
};

Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(PictureTest, DecodeRle8Table) {
  const uint8_t E = 0xEE;
  // In the first case, 100 + 46 = 146 pixels, and the end of line writes two zeros to fill stride
  // 148. In the delta case, the escape 0,2,3,1 moves from index 2 to row 1, column 5 (index 13),
  // filling 2..12 with zeros, and the end of line at 15 pads one zero.
  std::vector<DecodeCase> cases = {
      {"146-pixel line of runs pads 2 zero bytes to stride 148", 148, 148,
       {100, 7, 46, 8, 0, 0, 0, 1},
       Cat({Repeat(100, 7), Repeat(46, 8), Repeat(2, 0)}), 8, true},
      {"608-pixel line pads none: the next line starts at 608", 608, 1216,
       {255, 7, 255, 7, 98, 7, 0, 0, 255, 8, 255, 8, 98, 8, 0, 0, 0, 1},
       Cat({Repeat(608, 7), Repeat(608, 8)}), 18, true},
      {"absolute run of 5 skips one pad byte", 8, 8,
       {0, 5, 1, 2, 3, 4, 5, 3, 2, 9, 0, 1},
       {1, 2, 3, 4, 5, 9, 9, E}, 12, true},
      {"absolute run of 4 has no pad byte", 8, 8,
       {0, 4, 1, 2, 3, 4, 2, 9, 0, 1},
       {1, 2, 3, 4, 9, 9, E, E}, 10, true},
      {"end of bitmap stops before the rest of the source", 8, 8,
       {2, 7, 0, 1, 2, 8},
       {7, 7, E, E, E, E, E, E}, 4, true},
      {"encoded run cut at the end of the destination", 8, 5,
       {10, 7, 2, 8},
       {7, 7, 7, 7, 7}, 2, false},
      {"absolute run cut at the end of the destination", 8, 3,
       {0, 5, 1, 2, 3, 4, 5, 0, 2, 9},
       {1, 2, 3}, 8, false},
      {"end of line cut at the end of the destination", 8, 4,
       {2, 7, 0, 0, 2, 9},
       {7, 7, 0, 0}, 4, false},
      {"absolute run longer than the source", 8, 8,
       {0, 6, 1, 2, 3},
       {1, 2, 3, E, E, E, E, E}, 5, false},
      {"odd last byte is not read as a pair", 8, 8,
       {2, 7, 5},
       {7, 7, E, E, E, E, E, E}, 2, false},
      {"delta without its two bytes stops", 8, 8,
       {1, 4, 0, 2, 5},
       {4, E, E, E, E, E, E, E}, 4, false},
      {"short line: end of line goes to the next row", 8, 16,
       {3, 4, 0, 0, 2, 5, 0, 1},
       {4, 4, 4, 0, 0, 0, 0, 0, 5, 5, E, E, E, E, E, E}, 8, true},
      {"delta moves dx right and dy rows up, passing zeros", 8, 24,
       {2, 1, 0, 2, 3, 1, 2, 5, 0, 0, 2, 6, 0, 1},
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 6, 6, E, E, E, E, E, E}, 14, true},
      {"delta past the end of the destination stops there", 8, 8,
       {1, 1, 0, 2, 255, 255, 1, 2},
       {1, 0, 0, 0, 0, 0, 0, 0}, 6, false},
      {"line longer than its row pads to a multiple of 4", 4, 12,
       {6, 3, 0, 0, 2, 9, 0, 1},
       {3, 3, 3, 3, 3, 3, 0, 0, 9, 9, E, E}, 8, true},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilling with E shows which bytes the decoder never wrote; no case expects it to write E
    // itself.
    Bytes destination(c.destinationLength, E);
    Rle8Result r = DecodeRle8(destination.data(), c.destinationLength, c.stride, c.source.data(),
                              static_cast<int32_t>(c.source.size()));
    EXPECT_EQ(destination, c.expected);
    // The expected written count is the offset after the last byte that is not E. This relies on
    // every case writing one unbroken prefix of the destination.
    int32_t reached = c.destinationLength;
    while (reached > 0 && c.expected[reached - 1] == E) reached--;
    EXPECT_EQ(r.written, reached);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(r.endOfBitmap, c.endOfBitmap);
  }
}

// ---- sharing and copy-on-write

TEST_F(PictureTest, NewPicturesShareTheEmptyPictureAndDetachCopiesIt) {
  // emptyPicture is one shared block whose count other live pictures may hold, so the checks are
  // relative to the count at the start.
  int before = emptyPicture.refCount;
  {
    Picture a;
    Picture b = a;
    EXPECT_EQ(a.block, &emptyPicture);
    EXPECT_EQ(b.block, &emptyPicture);
    EXPECT_EQ(emptyPicture.refCount, before + 2);
    // Detaching gives b its own 32 x 32 block holding a copy of the empty picture's transparent
    // pixels; a keeps the shared block.
    ASSERT_TRUE(DetachPicture(b));
    EXPECT_NE(b.block, &emptyPicture);
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Height(), 32);
    EXPECT_EQ(Pixels(b), Bytes(1024, T));
    b.WritablePixels()[0] = 5;
    EXPECT_EQ(Pixels(a), Bytes(1024, T));
    // After the detach only a holds emptyPicture, so the count stays at before + 1 across the
    // self-assignment.
    a = a;  // assigning a picture to itself keeps its reference
    EXPECT_EQ(emptyPicture.refCount, before + 1);
    // Assigning b releases a's hold on emptyPicture and adds a second holder to b's block.
    a = b;
    EXPECT_EQ(a.block, b.block);
    EXPECT_EQ(b.block->refCount, 2);
    EXPECT_EQ(emptyPicture.refCount, before);
  }
  // Leaving the scope destroys both pictures, which must release every count they took.
  EXPECT_EQ(emptyPicture.refCount, before);
}

TEST_F(PictureTest, DrawingOntoASharedCopyLeavesTheOtherHolderUnchanged) {
  Picture original = Patterned(16, 8);
  Picture copy = original;
  PictureBlock* shared = original.block;
  Bytes before = Pixels(original);
  Picture source = Patterned(4, 4);

  // Arguments are target, source, destination x and y, width, height, then source x and y. Drawing
  // onto a shared block first gives copy a block of its own.
  DrawPictureRect(copy, source, 2, 3, 4, 4, 0, 0);
  EXPECT_EQ(original.block, shared);
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_NE(copy.block, shared);
  EXPECT_EQ(Pixels(original), before);
  // Source pixel (0, 0) is 0, not transparent, so it lands at (2, 3).
  EXPECT_EQ(copy.Pixel(2, 3), source.Pixel(0, 0));
  EXPECT_EQ(copy.Pixel(0, 0), original.Pixel(0, 0));

  // A drawing onto the unique block changes it in place.
  PictureBlock* own = copy.block;
  // Copy now holds its only reference, so this 1 x 1 drawing from source (3, 3) needs no new
  // block.
  DrawPictureRect(copy, source, 10, 0, 1, 1, 3, 3);
  EXPECT_EQ(copy.block, own);
  EXPECT_EQ(copy.Pixel(10, 0), source.Pixel(3, 3));
}

TEST_F(PictureTest, ClearPictureOnASharedPictureGivesItANewBlock) {
  Picture a = Patterned(8, 4);
  Picture b = a;
  Bytes before = Pixels(a);
  // Clearing a shared picture takes a new block filled with the transparent index instead of
  // writing into the shared one.
  ASSERT_TRUE(ClearPicture(b, 8, 4));
  EXPECT_NE(a.block, b.block);
  EXPECT_EQ(Pixels(a), before);
  EXPECT_EQ(Pixels(b), Bytes(32, T));
  EXPECT_EQ(a.block->refCount, 1);
}

TEST_F(PictureTest, SetPictureSizeKeepsOnlyAUniqueBlockOfTheSameSize) {
  Picture a = Patterned(8, 4);
  PictureBlock* block = a.block;
  Bytes before = Pixels(a);
  // A unique block of the requested size is reused with its pixels untouched, not cleared.
  ASSERT_TRUE(SetPictureSize(a, 8, 4));
  EXPECT_EQ(a.block, block);
  EXPECT_EQ(Pixels(a), before);

  Picture shared = a;
  ASSERT_TRUE(SetPictureSize(a, 8, 4));
  EXPECT_NE(a.block, block) << "a shared block is never kept";
  EXPECT_EQ(Pixels(shared), before);

  ASSERT_TRUE(SetPictureSize(shared, 4, 8));
  EXPECT_NE(shared.block, block) << "same area, other shape: a new block";
  EXPECT_EQ(shared.Width(), 4);
  EXPECT_EQ(shared.Height(), 8);

  PictureBlock* kept = shared.block;
  // A negative size fails, and 0x10000 x 0x10000 fails because its area needs more than 32 bits;
  // after either failure shared keeps its block.
  EXPECT_FALSE(SetPictureSize(shared, -1, 8));
  EXPECT_FALSE(SetPictureSize(shared, 0x10000, 0x10000));
  EXPECT_EQ(shared.block, kept);
}

// After the out-of-memory box every allocation fails quietly: the operations
// return false (or draw nothing) and the pictures keep their blocks.
TEST_F(PictureTest, MemoryFailuresLeaveThePicturesAsTheyWere) {
  // 100 rows of 146 pixels of index 3, each encoded as one run of 146 and an end of line.
  Bytes rows = EncodeRle8(std::vector<Bytes>(100, Bytes(146, 3)));
  HostRegisterResource(700, RT_BITMAP, Bitmap(146, 100, BI_RLE8, rows));
  Picture a = Patterned(100, 100);  // pixel areas beyond 4096 bytes come from the heap
  Picture b = a;
  Bytes before = Pixels(a);
  MemMarkOutOfMemoryShown();
  // From here on every heap allocation fails, starting with the very first one.
  HostFailHeapAfter(0);

  EXPECT_FALSE(DetachPicture(b));
  EXPECT_EQ(b.block, a.block);
  // 200 x 200 = 40000 bytes, too large for anything but the heap.
  EXPECT_FALSE(SetPictureSize(b, 200, 200));
  EXPECT_FALSE(ClearPicture(b, 200, 200));
  EXPECT_FALSE(LoadBitmapPicture(b, 700));
  // This call returns nothing, so the checks after the calls show that it left b alone.
  DrawBitmapAt(b, 700, 0, 0);
  DrawPictureRect(b, Patterned(2, 2), 0, 0, 2, 2, 0, 0);
  EXPECT_EQ(b.block, a.block);
  EXPECT_EQ(a.block->refCount, 2);
  EXPECT_EQ(b.Width(), 100);
  EXPECT_EQ(Pixels(a), before);
  // The earlier mark keeps the failures from raising an out-of-memory box.
  EXPECT_TRUE(HostMessageBoxes().empty());

  HostResetMemoryFaults();
  ASSERT_TRUE(LoadBitmapPicture(b, 700));
  // 146 x 100 = 14600 pixels, all index 3; once allocation works again, the load succeeds on the
  // same picture.
  EXPECT_EQ(Pixels(b), Bytes(14600, 3));
}

// ---- LoadBitmapPicture

TEST_F(PictureTest, LoadsRle8AndUncompressedBitmapsWithoutTheRowPadding) {
  std::vector<Bytes> rows;
  for (int r = 0; r < 3; r++) {
    Bytes row(146);
    // Values change from pixel to pixel (k % 7), so most of each row becomes absolute runs, with a
    // step of 9 after column 70.
    for (int k = 0; k < 146; k++) row[k] = static_cast<uint8_t>(r * 50 + k % 7 + (k > 70 ? 9 : 0));
    rows.push_back(row);
  }
  HostRegisterResource(700, RT_BITMAP, Bitmap(146, 3, BI_RLE8, EncodeRle8(rows)));
  Picture p;
  ASSERT_TRUE(LoadBitmapPicture(p, 700));
  ASSERT_EQ(p.Width(), 146);
  ASSERT_EQ(p.Height(), 3);
  // Picture row r holds the r-th row of the data as stored, with no padding between rows.
  for (int r = 0; r < 3; r++) EXPECT_EQ(Bytes(p.Pixels() + 146 * r, p.Pixels() + 146 * (r + 1)), rows[r]);

  // 5 x 2 uncompressed: stride 8, three pad bytes a row; 16 colours in the table.
  HostRegisterResource(701, RT_BITMAP,
                       Bitmap(5, 2, BI_RGB, {1, 2, 3, 4, 5, 99, 99, 99, 6, 7, 8, 9, 10, 99, 99, 99}, 16, 8, 16));
  // The 99 pad bytes that bring each 5-pixel row to stride 8 must not reach the picture; clrUsed
  // 16 matches the 16-entry table.
  ASSERT_TRUE(LoadBitmapPicture(p, 701));
  EXPECT_EQ(p.Width(), 5);
  EXPECT_EQ(p.Height(), 2);
  EXPECT_EQ(Pixels(p), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  // RLE8 data that ends early: the rows it never reached are 0, not what the
  // decoding buffer held before (a block just freed with other bytes in it).
  HostRegisterResource(702, RT_BITMAP, Bitmap(16, 3, BI_RLE8, {16, 9, 0, 0}));
  // 48 bytes is 16 x 3, the decoded size, so the loader may be handed this freed block filled with
  // 0x55.
  uint8_t* used = static_cast<uint8_t*>(MemAlloc(48));
  for (int i = 0; i < 48; i++) used[i] = 0x55;
  MemFree(used);
  ASSERT_TRUE(LoadBitmapPicture(p, 702));
  EXPECT_EQ(Pixels(p), Cat({Repeat(16, 9), Repeat(32, 0)}));
}

struct BadBitmap {
  const char* name;
  Bytes resource;
};

TEST_F(PictureTest, BitmapsThatDoNotFitTheirResourceAreRefused) {
  Bytes rle = {4, 9, 0, 0, 0, 1};
  Bytes header = Bitmap(4, 1, BI_RLE8, rle);
  // Colour table past the end: clrUsed 0 means 256 entries (1024 bytes) but only 100 are present.
  // Uncompressed: 5 x 2 needs stride 8 x 2 = 16 bytes, and only 15 are given. Rows times stride:
  // 0x7FFFFFF0 x 16 needs more than 32 bits. Stride rounding: 0x7FFFFFFF + 3 overflows. Area:
  // 0x10000 x 0x8000 = 2^31.
  std::vector<BadBitmap> cases = {
      {"missing resource", {}},
      {"shorter than the header", Bytes(header.begin(), header.begin() + 39)},
      {"zero width", Bitmap(0, 1, BI_RLE8, rle)},
      {"negative width", Bitmap(-4, 1, BI_RLE8, rle)},
      {"negative height (top-down)", Bitmap(4, -1, BI_RLE8, rle)},
      {"257 colours", Bitmap(4, 1, BI_RLE8, rle, 257, 8, 257)},
      {"colour table past the end", Bitmap(4, 1, BI_RLE8, {}, 0, 8, 100)},
      {"4 bits per pixel", Bitmap(4, 1, BI_RGB, {1, 2, 3, 4}, 16, 4, 16)},
      {"RLE4", Bitmap(4, 1, BI_RLE4, rle)},
      {"uncompressed bits shorter than the rows", Bitmap(5, 2, BI_RGB, Bytes(15, 1))},
      {"rows times stride beyond 32 bits", Bitmap(0x7FFFFFF0, 0x10, BI_RLE8, rle)},
      {"stride rounding beyond 32 bits", Bitmap(0x7FFFFFFF, 1, BI_RLE8, rle)},
      {"area beyond 2 GiB", Bitmap(0x10000, 0x8000, BI_RLE8, rle)},
  };
  for (const BadBitmap& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first leaves no resource 700 at all for the missing-resource case.
    HostClearResources();
    if (!c.resource.empty()) HostRegisterResource(700, RT_BITMAP, c.resource);
    Picture p = Patterned(3, 3);
    PictureBlock* block = p.block;
    Bytes before = Pixels(p);
    EXPECT_FALSE(LoadBitmapPicture(p, 700));
    EXPECT_EQ(p.block, block);
    EXPECT_EQ(p.Width(), 3);
    EXPECT_EQ(Pixels(p), before);
    // DrawBitmapAt must refuse the same resources and leave its target as it was.
    Picture target = Patterned(8, 8);
    Bytes targetBefore = Pixels(target);
    DrawBitmapAt(target, 700, 0, 0);
    EXPECT_EQ(Pixels(target), targetBefore);
  }
  // None of the refusals may show a message box.
  EXPECT_TRUE(HostMessageBoxes().empty());
}

// ---- composing

// Expected result of drawing source (w x h) at (x, y) over before (W wide): the
// rectangle only, and there only where the source is not 231.
Bytes Composed(const Bytes& before, int32_t W, const std::vector<Bytes>& source, int32_t x, int32_t y) {
  Bytes out = before;
  for (size_t r = 0; r < source.size(); r++)
    for (size_t k = 0; k < source[r].size(); k++)
      if (source[r][k] != T) out[(y + r) * W + x + k] = source[r][k];
  return out;
}

// Draws bitmap 606 at (193, 19) into a shared 608 x 384 picture and checks the result
// against the bullet's rows.
void CheckBulletAt193And19(const std::vector<Bytes>& bullet) {
  Picture menu = Patterned(608, 384);
  // The second holder makes the drawing detach menu; other must keep the old pixels.
  Picture other = menu;
  Bytes before = Pixels(menu);

  DrawBitmapAt(menu, 606, 193, 19);
  Bytes after = Pixels(menu);
  EXPECT_EQ(after, Composed(before, 608, bullet, 193, 19));
  EXPECT_EQ(Pixels(other), before);
  int changed = 0;
  // A bullet pixel that happens to equal the patterned pixel under it does not count as changed,
  // so changed can be lower than the number of opaque pixels.
  for (int32_t i = 0; i < 608 * 384; i++) {
    if (after[i] == before[i]) continue;
    changed++;
    int32_t row = i / 608, column = i % 608;
    // Rows 19 to 46 and columns 193 to 220 are the 28 x 28 square at (193, 19).
    EXPECT_TRUE(row >= 19 && row <= 46 && column >= 193 && column <= 220) << row << "," << column;
  }
  EXPECT_GT(changed, 300);  // the bullet's disc, most of the 784 pixels
  EXPECT_LT(changed, 784);  // its transparent corners left the picture alone
}

TEST_F(PictureTest, BulletAt193And19ChangesOnlyItsSquareWhereItIsNotTransparent) {
  HostRegisterResource(606, RT_BITMAP, Bitmap(28, 28, BI_RLE8, EncodeRle8(BulletRows())));
  CheckBulletAt193And19(BulletRows());
}

TEST_F(PictureTest, DrawPictureRectTakesTheRectangleAtTheSourceOffset) {
  // A digit strip of 11 cells of 12 x 16; the transparent pixels of a cell stay out.
  Picture strip;
  ASSERT_TRUE(SetPictureSize(strip, 132, 16));
  for (int32_t r = 0; r < 16; r++)
    for (int32_t k = 0; k < 132; k++)
      strip.WritablePixels()[r * 132 + k] = (k + r) % 5 == 0 ? T : static_cast<uint8_t>(k / 12 * 16 + r);
  Picture menu = Patterned(608, 384);
  Bytes expected = Pixels(menu);
  // Reads the source rectangle through Pixel, giving the rows that Composed expects.
  auto cell = [&](int32_t sourceX, int32_t sourceY, int32_t w, int32_t h) {
    std::vector<Bytes> rows;
    for (int32_t r = 0; r < h; r++) {
      Bytes row;
      for (int32_t k = 0; k < w; k++) row.push_back(strip.Pixel(sourceX + k, sourceY + r));
      rows.push_back(row);
    }
    return rows;
  };
  DrawPictureRect(menu, strip, 496, 325, 12, 16, 24, 0);   // "2"
  DrawPictureRect(menu, strip, 508, 325, 12, 16, 120, 0);  // "."
  // A 7 x 9 piece from (60, 5): the left part of cell 5, rows 5 to 13.
  DrawPictureRect(menu, strip, 516, 300, 7, 9, 60, 5);     // part of "5", from row 5
  // Applied in the same order as the drawings; none of the three rectangles overlap.
  expected = Composed(expected, 608, cell(24, 0, 12, 16), 496, 325);
  expected = Composed(expected, 608, cell(120, 0, 12, 16), 508, 325);
  expected = Composed(expected, 608, cell(60, 5, 7, 9), 516, 300);
  EXPECT_EQ(Pixels(menu), expected);
}

// Rectangles reaching outside either picture draw only their part inside both.
TEST_F(PictureTest, DrawingIsClippedToBothPictures) {
  Picture source = Patterned(6, 6);
  struct Clip {
    int32_t x, y, w, h, sx, sy;
  };
  // Cases: off the top left; only a 2 x 2 corner fits at (6, 5); the source offset leaves 3 x 2 of
  // the source; a negative source offset; a size of 0x7FFFFFFF, where end = start + size overflows
  // in 32 bits; and x near the top of the 32-bit range.
  for (Clip c : std::vector<Clip>{{-3, -2, 6, 6, 0, 0},
                                  {6, 5, 6, 6, 0, 0},
                                  {1, 1, 6, 6, 3, 4},
                                  {2, 2, 4, 4, -2, -1},
                                  {0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0},
                                  {0x7FFFFFF0, 0, 100, 100, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << ","
                                    << c.sy);
    Picture target;
    // Cleared to transparent, so any pixel drawn outside the clip would show up.
    ASSERT_TRUE(ClearPicture(target, 8, 7));
    DrawPictureRect(target, source, c.x, c.y, c.w, c.h, c.sx, c.sy);
    for (int32_t r = 0; r < 7; r++)
      for (int32_t k = 0; k < 8; k++) {
        // Reference coordinates are worked out in 64 bits so the check cannot overflow on the huge
        // cases.
        int64_t sk = int64_t(k) - c.x + c.sx, sr = int64_t(r) - c.y + c.sy;
        bool inside = k - int64_t(c.x) >= 0 && k - int64_t(c.x) < c.w && r - int64_t(c.y) >= 0 &&
                      r - int64_t(c.y) < c.h && sk >= 0 && sk < 6 && sr >= 0 && sr < 6;
        EXPECT_EQ(target.Pixel(k, r), inside ? source.Pixel(int32_t(sk), int32_t(sr)) : T) << k << "," << r;
      }
  }
}

// ---- the program's own bitmaps

// Sizes of the bitmap resources, by id range: width and height from .. to.
struct BitmapSize {
  // Both ends of the id range are inclusive.
  int first, last;
  int32_t minWidth, maxWidth, minHeight, maxHeight;
};
// No two ranges overlap, so each id has at most one entry.
const BitmapSize kBitmapSizes[] = {
    {574, 574, 504, 504, 300, 300}, {580, 581, 504, 504, 300, 300},  // page backgrounds
    {587, 587, 64, 64, 43, 43},     {588, 588, 64, 64, 34, 34},      // flags
    {597, 597, 132, 132, 16, 16},                                    // digit strip
    {599, 599, 130, 130, 133, 133},                                  // mascot
    {600, 600, 420, 420, 150, 150}, {648, 648, 420, 420, 150, 150},  // welcome banner
    {601, 601, 608, 608, 6, 6},                                      // bar
    {602, 602, 80, 80, 27, 27},                                      // maker's logo
    {603, 603, 182, 182, 80, 80},   {637, 637, 182, 182, 80, 80},    // maker's block
    {605, 605, 184, 184, 75, 75},   {651, 651, 184, 184, 75, 75},    // badge
    {606, 607, 28, 28, 28, 28},                                      // bullets
    {609, 622, 65, 211, 22, 23},    {633, 636, 65, 211, 22, 23},     // menu captions
    {638, 643, 65, 211, 22, 23},    {649, 650, 65, 211, 22, 23},     //
    {652, 653, 65, 211, 22, 23},                                     //
    {623, 627, 720, 720, 40, 40},                                    // star animation
    {628, 628, 300, 300, 45, 45},                                    // highlight frame
    {629, 632, 114, 131, 41, 65},   {644, 647, 114, 131, 41, 65},    // notes
    {658, 663, 504, 504, 65, 300},                                   // message overlays
};

const BitmapSize* FindBitmapSize(int id) {
  for (const BitmapSize& s : kBitmapSizes)
    if (id >= s.first && id <= s.last) return &s;
  return nullptr;
}

// The bitmap files of the program, by id (resources/bitmaps/b<id>.bmp).
std::map<int, Bytes> ArtworkFiles() { return ReadArtworkFiles(SourceFolder(SETUP_SOURCE_DIR_DEFAULT)); }

// Walks RLE8 bits as the format defines them, independently of the decoder:
// the pixel count of every line, and whether any delta escape occurs.
struct Rle8Lines {
  std::vector<int> lineWidths;
  bool delta = false;
  bool endOfBitmap = false;
  size_t end = 0;  // offset after the end-of-bitmap escape
};
Rle8Lines WalkRle8(const Bytes& bits, size_t from) {
  Rle8Lines lines;
  int width = 0;
  size_t i = from;
  // Needs a full pair; a single trailing byte ends the walk.
  while (i + 1 < bits.size()) {
    uint8_t n = bits[i], v = bits[i + 1];
    i += 2;
    if (n) {
      width += n;
    } else if (v == 0) {
      lines.lineWidths.push_back(width);
      width = 0;
    } else if (v == 1) {
      lines.endOfBitmap = true;
      break;
    } else if (v == 2) {
      lines.delta = true;
      i += 2;
    } else {
      width += v;
      i += v + (v & 1);
    }
  }
  if (width) lines.lineWidths.push_back(width);  // a last line closed by the end of bitmap
  // After an end of bitmap this is the offset just after the escape; otherwise it is where the
  // walk stopped, which can lie past the end of bits.
  lines.end = i;
  return lines;
}

// Every bitmap file goes through the program's own loader as the resource
// compiler would store it (the file without its 14-byte file header).
TEST_F(PictureTest, EveryBitmapOfTheProgramLoadsAndDecodesCompletely) {
  std::map<int, Bytes> files = ArtworkFiles();
  for (const BitmapSize& s : kBitmapSizes)
    for (int id = s.first; id <= s.last; id++) EXPECT_TRUE(files.count(id)) << "no file for bitmap " << id;
  EXPECT_TRUE(files.count(569));
  ASSERT_TRUE(files.count(599));
  // 54 = 14-byte file header + 40-byte info header; the 1024 bytes after it are the 256 entries of
  // bitmap 599's colour table.
  Bytes setupPalette(files[599].begin() + 54, files[599].begin() + 54 + 1024);

  for (const auto& [id, file] : files) {
    SCOPED_TRACE(testing::Message() << "bitmap " << id);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    Bytes resource(file.begin() + 14, file.end());
    HostRegisterResource(id, RT_BITMAP, resource);
    int32_t width = static_cast<int32_t>(Le32(resource, 4)), height = static_cast<int32_t>(Le32(resource, 8));
    // The bit count is a 16-bit little-endian field.
    uint32_t bitCount = resource[14] | (resource[15] << 8), compression = Le32(resource, 16);
    uint32_t colours = Le32(resource, 32);
    Picture picture;
    if (id == 569) {  // the parts list's check images: for the image list, not a picture
      EXPECT_EQ(width, 80);
      EXPECT_EQ(height, 20);
      EXPECT_EQ(bitCount, 4u);
      EXPECT_EQ(compression, static_cast<uint32_t>(BI_RGB));
      EXPECT_TRUE(colours == 0 || colours == 16);
      EXPECT_FALSE(LoadBitmapPicture(picture, id)) << "only 8-bit bitmaps load as pictures";
      // A refused load leaves the picture on the shared empty block.
      EXPECT_EQ(picture.block, &emptyPicture);
      continue;
    }
    const BitmapSize* size = FindBitmapSize(id);
    ASSERT_NE(size, nullptr) << "a bitmap the program does not have";
    EXPECT_EQ(bitCount, 8u);
    EXPECT_EQ(compression, static_cast<uint32_t>(BI_RLE8));
    EXPECT_TRUE(colours == 0 || colours == 256) << colours;
    // Offset 10 of the file header holds where the bits start: 14 + 40 + 1024 = 1078.
    EXPECT_EQ(Le32(file, 10), 14u + 40 + 1024) << "the bits follow the colour table";
    EXPECT_EQ(Bytes(resource.begin() + 40, resource.begin() + 40 + 1024), setupPalette) << "the setup palette";

    ASSERT_TRUE(LoadBitmapPicture(picture, id));
    EXPECT_EQ(picture.Width(), width);
    EXPECT_EQ(picture.Height(), height);
    EXPECT_GE(width, size->minWidth);
    EXPECT_LE(width, size->maxWidth);
    EXPECT_GE(height, size->minHeight);
    EXPECT_LE(height, size->maxHeight);

    // Complete lines, no delta, ended by the end of bitmap with nothing after it.
    Rle8Lines lines = WalkRle8(resource, 40 + 1024);
    EXPECT_FALSE(lines.delta);
    EXPECT_TRUE(lines.endOfBitmap);
    EXPECT_EQ(lines.end, resource.size());
    // The last line counts whether the end of bitmap follows an end of line or closes the line
    // itself; either way there must be height entries of width pixels.
    EXPECT_EQ(lines.lineWidths, std::vector<int>(height, width));

    // The decoder reads all of it, up to the end-of-bitmap escape, and fills every
    // row (the last row's padding stays unwritten when the end of bitmap closes it).
    int32_t stride = (width + 3) & ~3;
    Bytes decoded(stride * height, 0xEE);
    // 1064 is the header and colour table in front of the bits.
    int32_t bitsSize = static_cast<int32_t>(resource.size()) - 1064;
    Rle8Result r = DecodeRle8(decoded.data(), stride * height, stride, resource.data() + 1064, bitsSize);
    EXPECT_TRUE(r.endOfBitmap);
    EXPECT_EQ(r.consumed, bitsSize);
    // At least every pixel of the last row must be written, even when its padding is not.
    EXPECT_GE(r.written, stride * (height - 1) + width);
    Bytes rows;
    // Dropping each row's padding gives the layout that LoadBitmapPicture produces.
    for (int32_t row = 0; row < height; row++)
      rows.insert(rows.end(), decoded.begin() + row * stride, decoded.begin() + row * stride + width);
    EXPECT_EQ(Pixels(picture), rows);
  }
}

// The colour table of bitmap 599, which becomes the palette of the screen.
TEST_F(PictureTest, TheSetupPaletteFollowsItsLayout) {
  std::map<int, Bytes> files = ArtworkFiles();
  ASSERT_TRUE(files.count(599));
  const Bytes& file = files[599];
  ASSERT_GE(file.size(), 54u + 1024);
  // Colour i sits at file offset 54 + 4i, right after both headers.
  auto colour = [&](int i) {
    const uint8_t* q = &file[54 + 4 * i];
    return std::vector<int>{q[2], q[1], q[0]};  // RGBQUAD is blue, green, red
  };
  using C = std::vector<int>;
  EXPECT_EQ(colour(216), (C{162, 162, 162})) << "the menu's shadow";
  EXPECT_EQ(colour(231), (C{192, 192, 192})) << "transparent, the background";

  EXPECT_EQ(colour(0), (C{149, 34, 140}));
  EXPECT_EQ(colour(1), (C{97, 30, 111}));
  // 35 hues in rows of six shades, brightest first; a component of 255 falls
  // through 215, 175, 131, 87 to 43.
  const int fall[6] = {255, 215, 175, 131, 87, 43};
  // 35 rows of six entries cover indexes 2 to 211.
  for (int row = 0; row < 35; row++) {
    SCOPED_TRACE(testing::Message() << "row at " << 2 + 6 * row);
    C first = colour(2 + 6 * row);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 255);
    for (int shade = 1; shade < 6; shade++) {
      // brighter is the entry just before, the previous shade of the same hue.
      C c = colour(2 + 6 * row + shade), brighter = colour(1 + 6 * row + shade);
      for (int k = 0; k < 3; k++) {
        EXPECT_LE(c[k], brighter[k]);
        // Only the components at 255 in the first shade are checked against fall; the others need
        // only not grow.
        if (first[k] == 255) {
          EXPECT_EQ(c[k], fall[shade]);
        }
      }
    }
  }
  // The first shades of rows 0, 9, 13, 18, 22 and 30.
  EXPECT_EQ(colour(2), (C{255, 0, 0}));
  EXPECT_EQ(colour(56), (C{255, 255, 0}));
  EXPECT_EQ(colour(80), (C{0, 255, 0}));
  EXPECT_EQ(colour(110), (C{0, 255, 255}));
  EXPECT_EQ(colour(134), (C{0, 0, 255}));
  EXPECT_EQ(colour(182), (C{255, 0, 255}));
  // Twelve greys at 212 to 223, from white to black.
  const int greys[12] = {255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0};
  for (int i = 0; i < 12; i++) EXPECT_EQ(colour(212 + i), (C{greys[i], greys[i], greys[i]})) << 212 + i;
  const C standard[16] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                          {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                          {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 16; i++) EXPECT_EQ(colour(224 + i), standard[i]) << 224 + i;
  EXPECT_EQ(colour(240), (C{255, 255, 230}));
  EXPECT_EQ(colour(241), (C{223, 223, 223}));
  // The entries from 242 to 255 are all black.
  for (int i = 242; i < 256; i++) EXPECT_EQ(colour(i), (C{0, 0, 0})) << i;
}

TEST_F(PictureTest, TheProgramsBulletAt193And19) {
  std::map<int, Bytes> files = ArtworkFiles();
  ASSERT_TRUE(files.count(606));
  // Registered as the resource compiler stores it, without the file header.
  HostRegisterResource(606, RT_BITMAP, Bytes(files[606].begin() + 14, files[606].end()));
  Picture bullet;
  ASSERT_TRUE(LoadBitmapPicture(bullet, 606));
  ASSERT_EQ(bullet.Width(), 28);
  ASSERT_EQ(bullet.Height(), 28);
  std::vector<Bytes> rows;
  // The bullet's own decoded rows serve as the expected source, so this checks composing with the
  // real artwork rather than decoding.
  for (int32_t r = 0; r < 28; r++) rows.emplace_back(bullet.Pixels() + 28 * r, bullet.Pixels() + 28 * (r + 1));
  CheckBulletAt193And19(rows);
}

// ---- presenting

class PresentTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // The present calls expect their device context to come from this window; Calls labels it
    // "main".
    mainWindow = HostCreateWindow("TovanSetupClass", "");
    // Version 0x300 with one black entry; the present calls must select this palette, shown as
    // "setup" in Calls.
    LOGPALETTE logPalette = {0x300, 1, {{0, 0, 0, 0}}};
    palette = CreatePalette(&logPalette);
    // 1064 bytes is a 40-byte header and 256 colour entries; the presented calls must pass this
    // block as their BITMAPINFO.
    info.assign(1064, 0);
    drawInfo = reinterpret_cast<BITMAPINFO*>(info.data());
    drawInfo->bmiHeader.biSize = 40;
  }
  // info is destroyed with the fixture, so drawInfo is cleared rather than left pointing into it.
  void TearDown() override { drawInfo = nullptr; }

  // The calls on device contexts as "call" strings, checked against the dc of the first one.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const HostDcCall& c : HostDcCalls()) {
      std::string s = c.call;
      // Any call made on a device context other than the first one's is marked.
      if (c.dc != HostDcCalls()[0].dc) s += " on another dc";
      if (c.call == "GetDC" || c.call == "ReleaseDC") s += c.window == mainWindow ? " main" : " other";
      // Every other call is labelled by the palette selected at that moment: this fixture's, the
      // default one, or any other.
      if (c.call != "GetDC" && c.call != "ReleaseDC")
        s += c.palette == palette ? " setup" : c.palette == HostDefaultPalette() ? " default" : " other";
      out.push_back(s);
    }
    return out;
  }

  Bytes info;
};

TEST_F(PresentTest, PresentPixelsCopiesOneAreaWithTheSetupPaletteSelected) {
  Bytes strip(3600 * 40, 7);
  // Arguments, going by the checks below: bits, picture width and height, destination x and y,
  // area width and height, then the source x.
  PresentPixels(strip.data(), 3600, 40, 118, 190, 40, 40, 80);
  // The palette is selected and realized before the blit, then the default palette is put back
  // before the context is released.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetDC main", "SelectPalette setup", "RealizePalette setup",
                                               "StretchDIBits setup", "SelectPalette default", "ReleaseDC main"}));
  ASSERT_EQ(HostStretchDIBitsCalls().size(), 1u);
  const HostStretchDIBitsCall& s = HostStretchDIBitsCalls()[0];
  EXPECT_EQ(s.dc, HostDcCalls()[0].dc);
  EXPECT_EQ(s.bits, strip.data());
  EXPECT_EQ(s.info, drawInfo);
  // The header describes the whole 3600 x 40 strip; the source x of 80 picks the area within it.
  EXPECT_EQ(s.header.biWidth, 3600);
  EXPECT_EQ(s.header.biHeight, 40);
  EXPECT_EQ((std::vector<int>{s.xDest, s.yDest, s.destWidth, s.destHeight, s.xSrc, s.ySrc, s.srcWidth, s.srcHeight}),
            (std::vector<int>{118, 190, 40, 40, 80, 0, 40, 40}));
  EXPECT_EQ(s.usage, static_cast<UINT>(DIB_RGB_COLORS));
  EXPECT_EQ(s.rop, static_cast<DWORD>(SRCCOPY));
}

TEST_F(PresentTest, TwoAreasWithinOneDeviceContext) {
  Picture czechFlag = Patterned(64, 43), englishFlag = Patterned(64, 34);
  // Both areas share one context, with one palette selection and one release around them.
  PresentContext context = BeginPresent();
  PresentArea(context, czechFlag.Pixels(), 64, 43, 190, 105, 64, 43, 0);
  PresentArea(context, englishFlag.Pixels(), 64, 34, 190, 210, 64, 34, 0);
  PresentArea(context, czechFlag.Pixels(), 63, 43, 0, 0, 63, 43, 0);  // not a multiple of 4: not presented
  // Restores the default palette and releases the context taken by BeginPresent.
  EndPresent(context);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GetDC main", "SelectPalette setup", "RealizePalette setup",
                                               "StretchDIBits setup", "StretchDIBits setup", "SelectPalette default",
                                               "ReleaseDC main"}));
  ASSERT_EQ(HostStretchDIBitsCalls().size(), 2u);
  EXPECT_EQ(HostStretchDIBitsCalls()[0].bits, czechFlag.Pixels());
  EXPECT_EQ(HostStretchDIBitsCalls()[0].header.biHeight, 43);
  EXPECT_EQ(HostStretchDIBitsCalls()[1].bits, englishFlag.Pixels());
  EXPECT_EQ(HostStretchDIBitsCalls()[1].header.biHeight, 34);
  // The second area is drawn at its own destination, not one derived from the first.
  EXPECT_EQ(HostStretchDIBitsCalls()[1].yDest, 210);
}

}  // namespace
