// FfmpegLog: FFmpeg's log in the game. Its notes and warnings (a corrupt packet skipped, a guess
// about a stream) stay off stderr: the player has nothing to do about them. Each kind of error (one
// message of one component) is told once, as FFmpeg's own line after the game's name, however
// often a damaged movie repeats it. The game's own lines do not pass through here.
//
// Threads: the log is the process's, called by FFmpeg on whichever thread decodes; the errors
// already told are kept under a lock.
#pragma once

namespace movie {

// Sends FFmpeg's log through the game's filter from now on (the first call; later ones do nothing).
// The level av_log_set_level sets still holds: a quieter level keeps even errors off stderr.
void RouteFfmpegLog();

} // namespace movie
