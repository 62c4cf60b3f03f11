// A failed allocation of the output block is reported, not thrown.  This
// executable replaces the global operator new so that a test can make large
// allocations fail; every form is replaced so new and delete always pair up.
#include "assets/packed_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
size_t fail_allocations_from = 0;  // 0: never fail
}

void* operator new(size_t size) {
    if (fail_allocations_from != 0 && size >= fail_allocations_from) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::vector<uint8_t> blob_with_size(int32_t size, size_t payload_bytes) {
    std::vector<uint8_t> blob;
    for (int shift = 0; shift < 32; shift += 8) blob.push_back(uint8_t(uint32_t(size) >> shift));
    blob.resize(4 + payload_bytes, 0);
    return blob;
}

// Size fields of a million bytes, on 2 MB of zeros: each kind of blob.
struct BigBlob {
    const char* name;
    int32_t size;
};
constexpr BigBlob big_blobs[] = {
    {"code stream", 1000000},
    {"stored block", -1000000},
};

TEST(UnpackOutOfMemoryTest, FailedAllocationIsReportedWithAnEmptyImage) {
    for (const BigBlob& c : big_blobs) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob = blob_with_size(c.size, 2000000);
        std::vector<uint8_t> image;
        fail_allocations_from = 500000;
        const size_t size = size_t(c.size < 0 ? -c.size : c.size);
        UnpackResult result = unpack_image(PackedImage{blob.data(), blob.size()}, size, image);
        fail_allocations_from = 0;
        EXPECT_EQ(UnpackResult::out_of_memory, result);
        EXPECT_TRUE(image.empty());

        // The same blob unpacks once memory is there again (an all-zero code
        // stream is root 0 with literal 0 over and over, 2 bytes per token of
        // at most 20 bits).
        EXPECT_EQ(UnpackResult::ok, unpack_image(PackedImage{blob.data(), blob.size()}, size, image));
        EXPECT_EQ(size, image.size());
    }
}

// A size field other than the expected one is refused before the output is
// allocated: an allocation of its size would fail here, and none is tried.
TEST(UnpackOutOfMemoryTest, WrongSizeIsRefusedBeforeAllocating) {
    for (const BigBlob& c : big_blobs) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob = blob_with_size(c.size, 2000000);
        std::vector<uint8_t> image;
        fail_allocations_from = 500000;
        UnpackResult wrong = unpack_image(PackedImage{blob.data(), blob.size()}, 1000, image);
        UnpackResult any = unpack_image(PackedImage{blob.data(), blob.size()}, any_image_size, image);
        fail_allocations_from = 0;
        EXPECT_EQ(UnpackResult::wrong_size, wrong);
        EXPECT_EQ(UnpackResult::out_of_memory, any);  // the size field alone would have allocated
        EXPECT_TRUE(image.empty());
    }
}

}  // namespace
