// The game's two exceptions: EGameErr for broken game-data invariants and resource failures, and
// EGameEnd, raised only to unwind the logic thread back to its top when it is terminated.
#pragma once

#include "platform/classes/Exception.h"

class EGameErr : public Exception {
public:
    EGameErr();
    // A game file that cannot be used, in the player's words: which file, in which pack or folder,
    // and what is wrong with it (MissingFiles' texts). An empty text is the plain error.
    explicit EGameErr(const AnsiString& fileFault);
    // The same with a message of the reader's own (the text its callers and tests know).
    EGameErr(const AnsiString& message, const AnsiString& fileFault);

    // The file's fault the error carries; "" for a failure of no one file.
    const AnsiString& FileFault() const { return FFileFault; }

private:
    AnsiString FFileFault;
};

class EGameEnd : public Exception {
public:
    EGameEnd();
};
