// A 64-bit FNV-1a digest of values fed one after another: a long table computed by one
// build can be compared with the same table computed by another through one constant.
#pragma once
#include <cstdint>
#include <cstring>

class TDigest {
public:
    void Add(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            FValue ^= p[i];
            FValue *= 0x100000001B3ull;
        }
    }
    // Integers go in as little-endian 64-bit values, doubles as their bits: the same on every build.
    void Add(int64_t v) {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(uint64_t(v) >> (8 * i));
        Add(b, 8);
    }
    void AddBits(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(static_cast<int64_t>(bits));
    }
    uint64_t Value() const { return FValue; }

private:
    uint64_t FValue = 0xCBF29CE484222325ull;
};
