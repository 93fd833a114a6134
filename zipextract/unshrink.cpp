// Method 1, shrink: LZW with codes of 9 to 13 bits, code 256 as the escape for a wider code
// (256, 1) and for a partial clear (256, 2) that frees every code no other code builds on.
#include <array>
#include <vector>

#include "zipextract/legacy_decoders.h"

namespace {

constexpr int kFirstCodeSize = 9;
constexpr int kMaxCodeSize = 13;
constexpr uint32_t kCodes = 1u << kMaxCodeSize;   // 8192
constexpr uint32_t kControl = 256;
constexpr uint32_t kFirstFree = 257;
constexpr int16_t kFree = -1;
// The longest string a code can stand for is one byte per code in the table.
constexpr size_t kStackSize = kCodes;

// A set of codes whose lowest member from a given code on is found 64 codes at a time.
class TCodeSet {
public:
    void Add(uint32_t code) { FWords[code >> 6] |= Bit(code); }
    void Remove(uint32_t code) { FWords[code >> 6] &= ~Bit(code); }
    // The lowest member from Code on; kCodes when there is none.
    uint32_t FirstFrom(uint32_t code) const {
        if (code >= kCodes) return kCodes;
        size_t word = code >> 6;
        uint64_t bits = FWords[word] & (~uint64_t{0} << (code & 63));
        while (bits == 0) {
            if (++word == FWords.size()) return kCodes;
            bits = FWords[word];
        }
        return static_cast<uint32_t>(word << 6) + static_cast<uint32_t>(__builtin_ctzll(bits));
    }

private:
    static uint64_t Bit(uint32_t code) { return uint64_t{1} << (code & 63); }
    std::array<uint64_t, kCodes / 64> FWords{};
};

// The table keeps, beside each code's prefix and suffix, how many codes in use build on it,
// the codes in use that none builds on (the leaves a partial clear frees) and the free codes:
// a clear costs the codes it frees and finding the next free code a word of 64 codes at a
// time, so that no run of clears or of codes makes the table be walked whole each time.
class TShrinkTable {
public:
    TShrinkTable() : FPrefix(kCodes, kFree), FSuffix(kCodes, 0), FChildren(kCodes, 0) {
        for (uint32_t c = 0; c < kControl; ++c) {
            FPrefix[c] = 0;
            FSuffix[c] = static_cast<uint8_t>(c);
        }
        for (uint32_t c = kFirstFree; c < kCodes; ++c) FFree.Add(c);
    }

    bool IsFree(uint32_t code) const { return FPrefix[code] == kFree; }

    // Pushes the string of Code onto Stack (last byte first); its first byte, or -1 when
    // the string is damaged or longer than the stack. A free code, read or met inside the
    // chain, stands for the string being defined: the final character, then the old code's
    // string. Met a second time it would lead there again for ever: damage.
    int Decode(uint32_t code, uint32_t oldCode, uint8_t finalChar, std::vector<uint8_t>& stack, size_t& top) const {
        bool tookOldCode = false;
        while (code >= kFirstFree) {
            if (top == 0) return -1;
            if (IsFree(code)) {
                if (tookOldCode) return -1;
                tookOldCode = true;
                stack[--top] = finalChar;
                code = oldCode;
                continue;
            }
            stack[--top] = FSuffix[code];
            code = static_cast<uint32_t>(FPrefix[code]);
        }
        if (code == kControl || top == 0) return -1;
        stack[--top] = FSuffix[code];
        return FSuffix[code];
    }

    void Add(uint32_t prefix, uint8_t suffix) {
        if (FNextFree >= kCodes) return;   // a full table takes nothing until a clear
        const uint32_t code = FNextFree;
        FPrefix[code] = static_cast<int16_t>(prefix);
        FSuffix[code] = suffix;
        FFree.Remove(code);
        // A code taken again may still be built on by codes made while it was free.
        if (FChildren[code] == 0) FLeaves.Add(code);
        if (prefix >= kFirstFree && FChildren[prefix]++ == 0) FLeaves.Remove(prefix);
        FNextFree = FFree.FirstFrom(code + 1);
    }

    // Frees every code above 256 that is no other code's prefix (those that become so as
    // this clear frees their last builder stay until the next one).
    void PartialClear() {
        const TCodeSet leaves = FLeaves;
        for (uint32_t c = leaves.FirstFrom(kFirstFree); c < kCodes; c = leaves.FirstFrom(c + 1)) {
            const uint32_t prefix = static_cast<uint32_t>(FPrefix[c]);
            FPrefix[c] = kFree;
            FFree.Add(c);
            FLeaves.Remove(c);
            if (prefix >= kFirstFree && --FChildren[prefix] == 0 && !IsFree(prefix)) FLeaves.Add(prefix);
        }
        FNextFree = FFree.FirstFrom(kFirstFree);
    }

private:
    std::vector<int16_t> FPrefix;     // kFree for a free code
    std::vector<uint8_t> FSuffix;
    std::vector<uint16_t> FChildren;  // codes in use whose prefix this code is
    TCodeSet FLeaves;                 // codes in use above 256 that no code in use builds on
    TCodeSet FFree;                   // free codes above 256
    uint32_t FNextFree = kFirstFree;  // the lowest free code
};

}  // namespace

void Unshrink(TBitInput& in, TEntryOutput& out) {
    int codeSize = kFirstCodeSize;
    // Only whole codes of the entry's own bits are decoded, never the padding after them.
    auto nextCode = [&](uint32_t& code) {
        in.FillBitBuffer();
        if (in.BitCount() < codeSize) return false;
        code = in.ReadBits(codeSize);
        return true;
    };

    uint32_t oldCode;
    if (!nextCode(oldCode)) {
        out.FlushOutput();
        return;
    }
    if (oldCode >= kControl) throw ELegacyDataError("shrink data starts with a string code");
    uint8_t finalChar = static_cast<uint8_t>(oldCode);
    out.PutOutputByte(finalChar);

    TShrinkTable table;
    std::vector<uint8_t> stack(kStackSize);
    uint32_t code;
    while (nextCode(code)) {
        if (code == kControl) {
            uint32_t sub;
            if (!nextCode(sub)) break;
            if (sub == 1 && codeSize < kMaxCodeSize)
                ++codeSize;
            else if (sub == 2)
                table.PartialClear();
            continue;
        }
        size_t top = kStackSize;
        const int first = table.Decode(code, oldCode, finalChar, stack, top);
        if (first < 0) throw ELegacyDataError("shrink code refers to a free code");
        finalChar = static_cast<uint8_t>(first);
        for (size_t i = top; i < kStackSize; ++i) out.PutOutputByte(stack[i]);
        table.Add(oldCode, finalChar);
        oldCode = code;
    }
    out.FlushOutput();
}
