/*
 * Tests pack_image and unpack_image on blobs made of a four-byte little-endian size field followed
 * by either that many bytes stored as they are (a negative size, whose magnitude is the length) or
 * a code stream read least significant bit first. In the stream each token is a dictionary code
 * plus, unless its string reaches the end, one literal byte that makes a new entry. StreamWriter
 * builds streams by hand, and reference_unpack decodes them a second way to check output,
 * read-ahead reach and resets. Each case starts from a non-empty image, so success must replace it
 * and failure must empty it.
 */
#include "assets/packed_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Four bytes, low byte first; a negative size goes in two's complement, so -3 becomes FD FF FF FF.
void put_size_field(Bytes& blob, int32_t size) {
    const uint32_t raw = uint32_t(size);
    const size_t at = blob.size();
    blob.resize(at + 4);
    for (size_t i = 0; i < 4; ++i) blob[at + i] = uint8_t(raw >> (8 * i));
}

// Writes fields least significant bit first, as the code stream is read.
struct StreamWriter {
    Bytes blob;
    int bit_count = 0;

    explicit StreamWriter(int32_t size) { put_size_field(blob, size); }

    // Bit i of value goes to bit bit_count % 8 of the last byte, and a zero byte is added whenever
    // bit_count reaches a multiple of 8. Writing 'a' in 8 bits then 256 in 9 leaves payload bytes
    // 0x61, 0x00, 0x01.
    void put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i, ++bit_count) {
            if (bit_count % 8 == 0) blob.push_back(0);
            if (value >> i & 1) blob.back() |= uint8_t(1 << (bit_count % 8));
        }
    }
};

// A second decoder written the way the format is described: a 32-bit bit
// buffer topped up with two bytes whenever it holds 16 bits or fewer, and
// strings written backwards along their prefix chain.  It trusts its input
// (valid streams only) and reports how far its read-ahead went.
struct ReferenceDecode {
    Bytes output;
    // Bits taken by codes and literals, not counting read-ahead.
    size_t bits_used = 0;
    size_t bytes_fetched = 0;  // payload bytes the read-ahead touched
    // Set when a two-byte top-up found fewer than two bytes left in the blob.
    bool fetched_past_end = false;
    int resets = 0;
    // Whether the final token carried a literal.
    bool last_token_had_literal = false;
};

ReferenceDecode reference_unpack(const Bytes& blob) {
    ReferenceDecode r;
    int32_t n = int32_t(uint32_t(blob[0]) | uint32_t(blob[1]) << 8 | uint32_t(blob[2]) << 16 |
                        uint32_t(blob[3]) << 24);
    // Only non-negative sizes make a code stream; this decoder is not meant for stored blocks.
    EXPECT_GE(n, 0);
    r.output.assign(size_t(n), 0);
    // Each entry keeps its last byte, the entry it extends and its length; entries 0..255 are the
    // single bytes.
    uint8_t last[4096];
    uint16_t prefix[4096];
    uint16_t length[4096];
    auto roots = [&] {
        for (int i = 0; i < 256; ++i) {
            last[i] = uint8_t(i);
            length[i] = 1;
        }
    };
    roots();
    uint32_t buffer = 0;
    int held = 0;
    // Tops up two bytes whenever 16 or fewer bits are held, so more than 16 are there before a
    // code of at most 12 bits is taken. Past the blob it adds zeros and flags it.
    auto read = [&](int width) {
        if (held <= 16) {
            uint32_t lo = 0, hi = 0;
            size_t at = 4 + r.bytes_fetched;
            if (at + 1 < blob.size()) {
                lo = blob[at];
                hi = blob[at + 1];
            } else {
                r.fetched_past_end = true;
            }
            r.bytes_fetched += 2;
            buffer |= (lo | hi << 8) << held;
            held += 16;
        }
        uint32_t value = buffer & ((1u << width) - 1);
        buffer >>= width;
        held -= width;
        r.bits_used += size_t(width);
        return value;
    };
    int next_free = 256, width = 8, limit = 256;
    size_t p = 0;
    while (p < size_t(n)) {
        uint32_t code = read(width);
        size_t e = p + length[code];
        size_t p_old = p;
        // A literal follows only if the code's string ends before n; it goes at e and makes entry
        // next_free.
        r.last_token_had_literal = e < size_t(n);
        if (e < size_t(n)) {
            uint8_t c = uint8_t(read(8));
            r.output[e] = c;
            last[next_free] = c;
            prefix[next_free] = uint16_t(code);
            length[next_free] = uint16_t(length[code] + 1);
            ++next_free;
            p = e + 1;
        } else {
            p = e;
        }
        size_t at = e;
        uint32_t entry = code;
        // The string is written backwards from its end along the prefix chain; the root's byte
        // lands at p_old.
        while (length[entry] != 1) {
            r.output[--at] = last[entry];
            entry = prefix[entry];
        }
        r.output[p_old] = last[entry];
        // The width grows once next_free passes the limit: adding entry 256 makes next_free 257,
        // so the next code takes 9 bits.
        if (next_free > limit) {
            limit *= 2;
            ++width;
        }
        // After entry 4095 the table starts over with 8-bit codes.
        if (next_free == 4096) {
            roots();
            next_free = 256;
            width = 8;
            limit = 256;
            ++r.resets;
        }
    }
    return r;
}

Bytes random_bytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(count);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

// A picture the way the demo's look: header, palette, then smooth shading
// with a little noise and flat areas, like a dithered underwater scene.
Bytes picture_like(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(image_pixel_offset + size_t(width) * size_t(height));
    ImageHeader header = make_image_header(uint16_t(width), uint16_t(height));
    std::memcpy(out.data(), &header, sizeof header);
    for (int i = 0; i < 768; ++i) out[image_palette_offset + size_t(i)] = uint8_t((i / 3) % 128 * 2 & 0xFC);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A diagonal gradient plus 0..2 of noise; every third 64 by 48 block (by block sum) is
            // flat, and % 128 keeps shades in 0..127.
            int shade = (x + 2 * y) / 12 + int(rng() % 3);
            if ((x / 64 + y / 48) % 3 == 0) shade = 20;  // flat patches
            out[image_pixel_offset + size_t(y) * size_t(width) + size_t(x)] = uint8_t(shade % 128);
        }
    return out;
}

Bytes periodic(size_t count, const std::string& pattern) {
    Bytes out(count);
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t(pattern[i % pattern.size()]);
    return out;
}

// The decoder's own rules, whatever size the blob announces.
UnpackResult unpack(const Bytes& blob, Bytes& image) {
    return unpack_image(PackedImage{blob.data(), blob.size()}, any_image_size, image);
}

// After the 12-byte signature, 640 (0x0280) and 480 (0x01E0) go high byte first, then four zero
// bytes.
TEST(ImageHeaderTest, SignatureThenBigEndianSizeThenZeros) {
    ImageHeader header = make_image_header(640, 480);
    const uint8_t expected[20] = {'B', 'y', 't', 'e', 'P', 'e', 'r', 'P', 'i', 'x',
                                  'e', 'l', 0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&header, expected, sizeof expected));
}

// ---------------------------------------------------------------- stored blocks

struct StoredCase {
    const char* name;
    Bytes blob;
    UnpackResult result;
    Bytes image;
};

TEST(UnpackStoredTest, NegativeSizeIsVerbatimAndZeroIsEmpty) {
    auto blob = [](int32_t size, const std::string& payload) {
        Bytes b;
        put_size_field(b, size);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    // INT32_MIN has no positive int32 counterpart, yet must still come out as truncated; the last
    // case has no complete four-byte field at all.
    const StoredCase cases[] = {
        {"three stored bytes", blob(-3, "xyz"), UnpackResult::ok, bytes_of("xyz")},
        {"stored, spare bytes behind", blob(-3, "xyzAB"), UnpackResult::ok, bytes_of("xyz")},
        {"size zero reads no code", blob(0, ""), UnpackResult::ok, {}},
        {"size zero ignores what follows", blob(0, "\xFF\xFF"), UnpackResult::ok, {}},
        {"stored block longer than the blob", blob(-5, "xyz"), UnpackResult::truncated, {}},
        {"most negative size", blob(INT32_MIN, "xyz"), UnpackResult::truncated, {}},
        {"no size field", bytes_of("\x01\x00"), UnpackResult::truncated, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = bytes_of("left over");
        EXPECT_EQ(c.result, unpack(c.blob, image));
        EXPECT_EQ(c.image, image);
    }
}

// ------------------------------------------------------------- expected size

struct ExpectedSizeCase {
    const char* name;
    Bytes blob;
    size_t expected_size;
    UnpackResult result;
    Bytes image;
};

// A size field other than the caller's is refused before the decoder trusts
// it, even where the payload could hold that much.
TEST(UnpackExpectedSizeTest, OnlyTheExpectedSizeUnpacks) {
    auto stored = [](int32_t size, const std::string& payload) {
        Bytes b;
        put_size_field(b, size);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    const Bytes six = bytes_of("ababab");
    const Bytes packed_six = pack_image(six.data(), six.size());
    auto with_size_field = [](Bytes blob, int32_t size) {
        Bytes field;
        put_size_field(field, size);
        std::copy(field.begin(), field.end(), blob.begin());
        return blob;
    };
    // Keeps packed_six's stream but announces 2^30 bytes.
    const Bytes claims_more = with_size_field(packed_six, 1 << 30);
    // 600,000 zero bytes could hold INT32_MAX bytes of code stream.
    const Bytes huge_payload = with_size_field(Bytes(4 + 600000, 0), INT32_MAX);

    const ExpectedSizeCase cases[] = {
        {"code stream, exact size", packed_six, 6, UnpackResult::ok, six},
        {"code stream announces more", packed_six, 4, UnpackResult::wrong_size, {}},
        {"code stream announces less", packed_six, 10, UnpackResult::wrong_size, {}},
        {"size field of 2^30 on a short stream", claims_more, 6, UnpackResult::wrong_size, {}},
        {"size field of 2^31 - 1 on a payload that could hold it", huge_payload, 39188, UnpackResult::wrong_size, {}},
        {"stored, exact size", stored(-3, "xyz"), 3, UnpackResult::ok, bytes_of("xyz")},
        {"stored, fewer than expected, more in the blob", stored(-3, "xyzAB"), 5, UnpackResult::wrong_size, {}},
        {"stored, more bytes than expected", stored(-5, "xyzAB"), 3, UnpackResult::wrong_size, {}},
        {"stored, longer than the blob and than expected", stored(-500, "xyz"), 3, UnpackResult::wrong_size, {}},
        {"size zero where bytes are expected", stored(0, "xyz"), 3, UnpackResult::wrong_size, {}},
        {"size zero, none expected", stored(0, ""), 0, UnpackResult::ok, {}},
        {"right size but cut short", Bytes(packed_six.begin(), packed_six.begin() + 5), 6, UnpackResult::truncated, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = bytes_of("left over");
        // The caller's expected size is passed instead of any_image_size.
        EXPECT_EQ(c.result, unpack_image(PackedImage{c.blob.data(), c.blob.size()}, c.expected_size, image));
        EXPECT_EQ(c.image, image);
    }
}

// ------------------------------------------------------------ hand-made streams

struct Field {
    uint32_t value;
    int width;
};

struct StreamCase {
    const char* name;
    int32_t size;
    std::vector<Field> fields;
    UnpackResult result;
    std::string image;
};

TEST(UnpackStreamTest, HandMadeStreams) {
    // With size 4, 'a' and literal 'b' make entry 256 "ab" and raise the width to 9; code 256 then
    // fills bytes 2..3 and, reaching the end, takes no literal. Code 257 is refused because only
    // entry 256 exists; with size 3 the same string would end past the declared size.
    const StreamCase cases[] = {
        {"a root code and its literal give two bytes", 2, {{'a', 8}, {'b', 8}},
         UnpackResult::ok, "ab"},
        {"second code is 9 bits and names entry 256", 4, {{'a', 8}, {'b', 8}, {256, 9}},
         UnpackResult::ok, "abab"},
        {"last token has no literal; bits after it are ignored", 4,
         {{'a', 8}, {'b', 8}, {256, 9}, {0x7F, 7}, {0xFFFF, 16}}, UnpackResult::ok, "abab"},
        {"literal after a longer string", 5, {{'a', 8}, {'b', 8}, {256, 9}, {'c', 8}},
         UnpackResult::ok, "ababc"},
        {"entry 257 is string plus literal", 8,
         {{'a', 8}, {'b', 8}, {256, 9}, {'c', 8}, {257, 9}},
         UnpackResult::ok, "ababcabc"},
        {"code equal to the next free index", 6, {{'a', 8}, {'b', 8}, {257, 9}},
         UnpackResult::bad_code, ""},
        {"code far above the next free index", 6, {{'a', 8}, {'b', 8}, {511, 9}},
         UnpackResult::bad_code, ""},
        {"string runs past the declared size", 3, {{'a', 8}, {'b', 8}, {256, 9}},
         UnpackResult::string_past_end, ""},
        {"stream ends before the next code", 5, {{'a', 8}, {'b', 8}},
         UnpackResult::truncated, ""},
        {"stream ends inside a code", 5, {{'a', 8}, {'b', 8}, {1, 4}},
         UnpackResult::truncated, ""},
        {"stream ends before a literal", 5, {{'a', 8}}, UnpackResult::truncated, ""},
        {"no payload at all", 1, {}, UnpackResult::truncated, ""},
        {"size far beyond what the payload can hold", INT32_MAX, {{'a', 8}, {'b', 8}},
         UnpackResult::truncated, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter w(c.size);
        for (const Field& f : c.fields) w.put(f.value, f.width);
        Bytes image = bytes_of("left over");
        EXPECT_EQ(c.result, unpack(w.blob, image));
        EXPECT_EQ(bytes_of(c.image), image);
    }
}

// Code widths grow only after entries 256, 512, 1024 and 2048 have been added,
// and the dictionary resets after entry 4095.  Token i adds entry 256 + i, so
// the width of token i's code is fixed by i alone.
TEST(UnpackStreamTest, WidthChangesAndResetFollowTheEntryCount) {
    struct WidthFrom {
        int first_token;
        int width;
    };
    const WidthFrom widths[] = {
        {0, 8},      // before any entry exists
        {1, 9},      // entry 256 added
        {257, 10},   // entry 512 added: next free index 513
        {769, 11},   // entry 1024 added
        {1793, 12},  // entry 2048 added
        {3840, 8},   // entry 4095 added and discarded by the reset
        {3841, 9},
        {4097, 10},
    };
    auto width_of = [&](int token) {
        int w = 0;
        for (const auto& from : widths)
            if (token >= from.first_token) w = from.width;
        return w;
    };

    // Mostly root codes; at each width change the highest valid code, which
    // needs every bit of the new width.  Token 3841 so uses code 256, which
    // must name the new generation's first entry, not the one before the reset.
    const int token_count = 4200;
    std::vector<std::string> entries;
    auto reset = [&] {
        entries.clear();
        for (int i = 0; i < 256; ++i) entries.push_back(std::string(1, char(i)));
    };
    reset();
    StreamWriter w(0);
    std::string expected;
    for (int t = 0; t < token_count; ++t) {
        bool width_changes = t == 0 || width_of(t) != width_of(t - 1);
        // At a width change the code is the newest entry, which needs the full new width (255 at
        // token 0); otherwise a root code t * 37 % 256.
        uint32_t code = width_changes ? uint32_t(entries.size() - 1) : uint32_t(t * 37 % 256);
        char literal = char(t * 11 + 1);
        w.put(code, width_of(t));
        w.put(uint8_t(literal), 8);
        expected += entries[code] + literal;
        // The expected dictionary mirrors the decoder's, including the reset at 4096 entries.
        entries.push_back(entries[code] + literal);
        if (entries.size() == 4096) reset();
    }
    // The writer was given size 0; the real size field replaces those four bytes.
    Bytes blob;
    put_size_field(blob, int32_t(expected.size()));
    blob.insert(blob.end(), w.blob.begin() + 4, w.blob.end());
    Bytes image;
    ASSERT_EQ(UnpackResult::ok, unpack(blob, image));
    EXPECT_EQ(bytes_of(expected), image);
}

// -------------------------------------------------------------- round trips

struct RoundTripCase {
    const char* name;
    Bytes data;
    int min_resets;
};

TEST(PackRoundTripTest, EncoderOutputUnpacksToTheInput) {
    const RoundTripCase cases[] = {
        {"empty", {}, 0},
        {"one byte", bytes_of("q"), 0},
        {"two bytes: ends with a literal", bytes_of("ab"), 0},
        {"three bytes: ends without a literal", bytes_of("aba"), 0},
        {"a run", Bytes(1000, 7), 0},
        {"all zeros, long strings", Bytes(200000, 0), 0},
        {"period 7 pattern", periodic(300000, "sealfin"), 0},
        {"random bytes", random_bytes(100000, 1), 5},
        {"all byte values twice", periodic(512, [] {
             std::string s;
             for (int i = 0; i < 256; ++i) s += char(i);
             return s;
         }()), 0},
        {"font-sized picture", picture_like(320, 120, 2), 1},
        {"background-sized picture", picture_like(640, 480, 3), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Besides unpack matching, the reference decoder must agree, its read-ahead must stay
        // inside the blob, and the resets must reach the case's minimum.
        Bytes blob = pack_image(c.data.data(), c.data.size());
        Bytes image;
        ASSERT_EQ(UnpackResult::ok, unpack(blob, image));
        EXPECT_EQ(c.data, image);

        ReferenceDecode ref = reference_unpack(blob);
        EXPECT_EQ(c.data, ref.output);
        EXPECT_FALSE(ref.fetched_past_end) << "read-ahead left the blob";
        EXPECT_GE(ref.resets, c.min_resets);

        // Used bits rounded up to whole bytes; the two spare bytes let a two-byte top-up after the
        // last field stay inside the blob.
        size_t used_bytes = (ref.bits_used + 7) / 8;
        ASSERT_GE(blob.size(), 4 + used_bytes + 2) << "at least two spare bytes";
        for (size_t i = 4 + used_bytes; i < blob.size(); ++i) EXPECT_EQ(0, blob[i]);
    }
}

TEST(PackRoundTripTest, LastTokenCarriesNoLiteralWhenItsStringReachesTheEnd) {
    const struct {
        const char* data;
        bool last_has_literal;
    } cases[] = {
        {"a", false},
        {"ab", true},    // 'a' + literal 'b' fills the output
        {"aba", false},  // then root 'a' alone
        {"abab", false}, // then entry "ab" alone
        {"ababc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Bytes data = bytes_of(c.data);
        // Only the reference decoder reports whether the last token carried a literal.
        ReferenceDecode ref = reference_unpack(pack_image(data.data(), data.size()));
        EXPECT_EQ(data, ref.output);
        EXPECT_EQ(c.last_has_literal, ref.last_token_had_literal);
    }
}

TEST(PackRoundTripTest, GreedyMatchUsesTheLongestString) {
    // Tokens: "a"+'b' (entry "ab"), "c"+'a', "b"+'c', "ab"+'c' (entry "abc"), then "abc" to the
    // end. The first code takes 8 bits and every later one 9, since fewer than 512 entries exist;
    // literals are always 8 bits.
    Bytes data = bytes_of("abcabcabcabc");
    StreamWriter w(int32_t(data.size()));
    w.put('a', 8);
    w.put('b', 8);  // entry 256 "ab"
    w.put('c', 9);
    w.put('a', 8);  // entry 257 "ca"
    w.put('b', 9);
    w.put('c', 8);  // entry 258 "bc"
    w.put(256, 9);
    w.put('c', 8);  // entry 259 "abc"
    w.put(259, 9);  // "abc" reaches the end: no literal
    Bytes blob = pack_image(data.data(), data.size());
    Bytes expected = w.blob;
    // The encoder's blob must equal this stream padded with zeros to its length.
    expected.resize(blob.size(), 0);
    EXPECT_EQ(expected, blob);
}

// ------------------------------------------------------- truncation and fuzz

TEST(UnpackCorruptTest, EveryCutThroughUsedBitsIsTruncatedButSpareBytesAreOptional) {
    Bytes data = picture_like(64, 40, 9);
    Bytes blob = pack_image(data.data(), data.size());
    ReferenceDecode ref = reference_unpack(blob);
    // The size field plus the bytes holding used bits: any shorter cut must be truncated, any
    // longer one must decode in full whether the spare bytes are there or not.
    size_t needed = 4 + (ref.bits_used + 7) / 8;
    ASSERT_LT(needed, blob.size());
    for (size_t cut = 0; cut <= blob.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A copy of exactly `cut` bytes, so the sanitizer sees any read past it.
        Bytes part(blob.begin(), blob.begin() + ptrdiff_t(cut));
        Bytes image;
        UnpackResult result = unpack_image(PackedImage{part.data(), part.size()}, data.size(), image);
        if (cut >= needed) {
            EXPECT_EQ(UnpackResult::ok, result);
            EXPECT_EQ(data, image);
        } else {
            EXPECT_EQ(UnpackResult::truncated, result);
            EXPECT_TRUE(image.empty());
        }
    }
}

// Sizes from -20 to 279 with 0..47 random payload bytes, then copies of a valid blob with 1 to 4
// payload bits flipped, every fifth with a random size field too.
TEST(UnpackCorruptTest, RandomAndMutatedBlobsFailCleanly) {
    std::mt19937 rng(1997);
    int seen[int(UnpackResult::wrong_size) + 1] = {};
    auto check = [&](const Bytes& blob, int32_t size) {
        Bytes exact(blob);  // heap block of exactly the blob's length
        Bytes image;
        UnpackResult result = unpack_image(PackedImage{exact.data(), exact.size()}, any_image_size, image);
        ++seen[int(result)];
        if (result == UnpackResult::ok)
            EXPECT_EQ(size_t(size < 0 ? -int64_t(size) : size), image.size());
        else
            EXPECT_TRUE(image.empty());
    };

    for (int i = 0; i < 20000; ++i) {
        int32_t size = int32_t(rng() % 300) - 20;
        Bytes blob;
        put_size_field(blob, size);
        size_t payload = rng() % 48;
        for (size_t k = 0; k < payload; ++k) blob.push_back(uint8_t(rng()));
        check(blob, size);
    }

    Bytes data = picture_like(80, 30, 4);
    const Bytes clean = pack_image(data.data(), data.size());
    for (int i = 0; i < 3000; ++i) {
        Bytes blob = clean;
        int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Starting at 4 keeps these flips inside the payload.
            size_t at = 4 + rng() % (blob.size() - 4);
            blob[at] ^= uint8_t(1u << (rng() % 8));
        }
        int32_t size = int32_t(data.size());
        if (i % 5 == 0) {  // a wrong size field too
            size = int32_t(rng() % (2 * data.size()));
            Bytes field;
            put_size_field(field, size);
            std::copy(field.begin(), field.end(), blob.begin());
        }
        check(blob, size);
    }
    // The fuzz must have reached every way of failing.
    EXPECT_GT(seen[int(UnpackResult::ok)], 0);
    EXPECT_GT(seen[int(UnpackResult::truncated)], 0);
    EXPECT_GT(seen[int(UnpackResult::bad_code)], 0);
    EXPECT_GT(seen[int(UnpackResult::string_past_end)], 0);
}

TEST(UnpackCorruptTest, FailureLeavesAPreviousImageEmpty) {
    Bytes data = bytes_of("ababab");
    Bytes blob = pack_image(data.data(), data.size());
    Bytes image;
    ASSERT_EQ(UnpackResult::ok, unpack(blob, image));
    // Only the low byte of 6 was set, so the field now announces 200 bytes.
    blob[0] = 200;  // the stream no longer holds the announced size
    EXPECT_NE(UnpackResult::ok, unpack(blob, image));
    EXPECT_TRUE(image.empty());
}

TEST(UnpackResultTextTest, EveryResultHasItsOwnText) {
    const UnpackResult all[] = {UnpackResult::ok,
                                UnpackResult::truncated,
                                UnpackResult::bad_code,
                                UnpackResult::string_past_end,
                                UnpackResult::out_of_memory,
                                UnpackResult::wrong_size};
    for (auto a : all)
        for (auto b : all)
            if (a != b) {
                // Every pair of distinct results must give texts that differ as C strings.
                EXPECT_STRNE(unpack_result_text(a), unpack_result_text(b));
            }
}

}  // namespace
