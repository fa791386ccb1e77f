/*
 * Hands out the media module's capture, or null when there is no module.
 */
#include "platform/audio/audio_capture.h"
#include "platform/media/media_module.h"

namespace Audio {

std::unique_ptr<Capture> systemCapture()
{
    Media::Module *media = Media::module();
    return media ? media->capture() : nullptr;
}

} // namespace Audio
