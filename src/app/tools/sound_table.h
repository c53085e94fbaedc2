#pragma once
// zooday sounds: every clip of the content with where it is used, its length
// and its loudness (audio_meter.h), and optionally each one as a WAV file to
// listen to or look at.
#include <iosfwd>
#include <string>

namespace zd::app {

// Returns the exit code: 0, or 1 when a clip cannot be made or a file written.
int print_sound_table(const std::string& content_dir, const std::string& wav_dir,
                      std::ostream& out);

}  // namespace zd::app
