// An INI read at the cost of a load's budget.
//
// Every value read is charged its length and a string, every list of keys its names, however
// often the same value is read: descriptors that all name one section of long values, or keys
// that take long to parse, cost what they copy and scan, not what the text holds once. The
// text itself stays where it is; writing through this view is refused.
#pragma once
#include "classlib/inifiles.h"
#include "classlib/load_budget.h"

class TBudgetedIni : public TCustomIniFile {
public:
    TBudgetedIni(const TCustomIniFile& ini, TLoadBudget& budget)
        : TCustomIniFile(ini.GetFileName()), FIni(ini), FBudget(budget) {}
    const char* ClassName() const override { return "TBudgetedIni"; }
    TLoadBudget& Budget() const { return FBudget; }

    AnsiString ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) const override;
    void ReadSection(const AnsiString& section, TStrings* keys) const override;
    bool SectionExists(const AnsiString& section) const override;
    // Raise Exception: the view only reads.
    void WriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& key) override;

private:
    const TCustomIniFile& FIni;
    TLoadBudget& FBudget;
};
