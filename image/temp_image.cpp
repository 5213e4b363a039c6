#include "image/temp_image.h"

bool TemporaryRawImagePath(std::string& path, std::string& error)
{
    return TemporaryFilePath("tmp.$$$", path, error);
}
