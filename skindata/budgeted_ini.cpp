/*
 * Wraps an INI for reading. Each read goes to the wrapped file and is then charged to the shared
 * load budget: a fixed string cost plus the bytes returned. The three write methods throw instead.
 */
#include "skindata/budgeted_ini.h"

namespace {
[[noreturn]] void ReadOnly() { throw Exception("The INI is read only here"); }
}  // namespace

AnsiString TBudgetedIni::ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const {
    AnsiString value = FIni.ReadString(section, key, def);
    FBudget.Charge(kBudgetStringCost + value.size());
    return value;
}

void TBudgetedIni::ReadSection(const AnsiString& section, TStrings* keys) const {
    FIni.ReadSection(section, keys);
    uint64_t bytes = 0;
    // Keys "a" and "bc" cost 2 × kBudgetStringCost + 3, charged once for the whole list.
    for (int i = 0; i < keys->Count(); ++i) bytes += kBudgetStringCost + keys->Get(i).size();
    FBudget.Charge(bytes);
}

bool TBudgetedIni::SectionExists(const AnsiString& section) const {
    FBudget.Charge(kBudgetStringCost);
    return FIni.SectionExists(section);
}

void TBudgetedIni::WriteString(const AnsiString&, const AnsiString&, const AnsiString&) { ReadOnly(); }
void TBudgetedIni::EraseSection(const AnsiString&) { ReadOnly(); }
void TBudgetedIni::DeleteKey(const AnsiString&, const AnsiString&) { ReadOnly(); }
