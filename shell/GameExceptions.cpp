/*
 * The plain constructors use fixed texts, and a lone file fault doubles as the message unless it
 * is empty.
 */
#include "shell/GameExceptions.h"

EGameErr::EGameErr() : Exception("GameErr") {}

EGameErr::EGameErr(const AnsiString& fileFault)
    : Exception(fileFault.empty() ? AnsiString("GameErr") : fileFault), FFileFault(fileFault)
{
}

EGameErr::EGameErr(const AnsiString& message, const AnsiString& fileFault) : Exception(message), FFileFault(fileFault) {}

EGameEnd::EGameEnd() : Exception("GameEnd") {}
