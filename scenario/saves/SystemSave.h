// The system save "TVQESys.sav": the system record and the read-text map's bytes in use, range-coded
// behind the header and the raw length.
#pragma once

#include "platform/classes/AnsiString.h"

#include <cstddef>
#include <span>
#include <vector>

class TReadMesTable;
class TSystemState;

inline constexpr const char* SystemSaveName = "TVQESys.sav";

// The whole file; empty when the map's structure does not hold (the reader would drop it) or coding
// fails.
std::vector<unsigned char> EncodeSystemSave(const TSystemState& system, const TReadMesTable& readMes);
// Checks size, header, raw length and coding first; false, records untouched, on any failure. Then
// takes the system record, and the map when its structure holds; a damaged map is told on stderr
// and the map starts empty.
bool DecodeSystemSave(std::span<const unsigned char> file, TSystemState& system, TReadMesTable& readMes);

// The same on "TVQESys.sav" in `folder` (the game passes the program folder). Never raise.
bool SaveSystemData(const AnsiString& folder, const TSystemState& system, const TReadMesTable& readMes);
bool LoadSystemData(const AnsiString& folder, TSystemState& system, TReadMesTable& readMes);
