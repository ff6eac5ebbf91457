// The system save "TVQESys.sav": the system record and the read-text map's bytes in use, range-coded
// behind the header and the raw length.
#pragma once

#include "platform/classes/AnsiString.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

class TReadMesTable;
class TSystemState;

inline constexpr const char* SystemSaveName = "TVQESys.sav";

// The whole file; empty when the map's structure does not hold (the reader would drop it) or coding
// fails.
std::vector<unsigned char> EncodeSystemSave(const TSystemState& system, const TReadMesTable& readMes);
// Checks size, header, raw length and coding first; false, records untouched, on any failure, with
// what is wrong in `why` when given ("its data does not decode"). Then takes the system record, and
// the map when its structure holds; a damaged map is told on stderr and the map starts empty.
bool DecodeSystemSave(std::span<const unsigned char> file, TSystemState& system, TReadMesTable& readMes,
                      std::string* why = nullptr);

// The same on "TVQESys.sav" in `folder` (the game passes the program folder). Never raise. `why`,
// when given, tells why a save was not written, or why a file that is there could not be read (it
// stays empty when there is no file to read).
bool SaveSystemData(const AnsiString& folder, const TSystemState& system, const TReadMesTable& readMes,
                    std::string* why = nullptr);
bool LoadSystemData(const AnsiString& folder, TSystemState& system, TReadMesTable& readMes, std::string* why = nullptr);
