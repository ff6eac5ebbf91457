// TIniFile: keys in sections of a settings file, with the private-profile rules of the system.
#include "platform/classes/IniFile.h"

#include "platform/classes/MemIniFile.h"

AnsiString TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view fallback) const
{
    // Each read makes a fresh TMemIniFile, reading and indexing the whole file for one key, and
    // takes no lock.
    return TMemIniFile(FFileName).ReadString(section, ident, fallback);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // Goes through Update, so the read, the change and the rewrite happen under the settings-file
    // lock. The result is discarded, so a failed write is dropped without a word.
    TMemIniFile::Update(FFileName, [&](TMemIniFile& ini) { ini.WriteString(section, ident, value); });
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int fallback) const
{
    return StrToIntDef(ReadString(section, ident, ""), fallback);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool fallback) const
{
    // The fallback enters as 1 or 0, so a missing or non-numeric value returns it unchanged.
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}
