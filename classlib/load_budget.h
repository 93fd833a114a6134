// What one load of an untrusted input may build from it.
//
// Every structure made from the input (a parser's lists, decoded pictures, the working copies,
// turned pictures and bitmaps made from them, the descriptors of a section) takes its bytes
// from the load's one budget before it is made. A load's memory and time then follow what its
// bytes really hold, however often the input names one piece of itself, and a consumer added
// later charges the same budget. Sizes are counted in units that are the same on every build
// (a string or a record at what it takes on a 64-bit build), so that a verdict never depends
// on the word size of the program that reads.
#pragma once
#include <cstdint>
#include <functional>

// One string object, and one record of a list beyond the text of its strings.
constexpr uint64_t kBudgetStringCost = 32;
constexpr uint64_t kBudgetRecordCost = 128;

class TLoadBudget {
public:
    // Raises the reader's own exception; never returns.
    using TRefusal = void (*)();
    TLoadBudget(uint64_t bytes, TRefusal refuse) : FLeft(bytes), FRefuse(refuse) {}

    uint64_t Left() const { return FLeft; }
    // Takes the bytes from what is left, or refuses with nothing taken when they are not left.
    void Charge(uint64_t bytes);

    // For tests of failed allocations: called with the bytes before every charge of every
    // budget (nullptr: none). It may raise, as an allocation that fails would.
    static void SetChargeProbe(std::function<void(uint64_t bytes)> probe);

private:
    uint64_t FLeft;
    TRefusal FRefuse;
};
