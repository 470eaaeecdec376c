#pragma once
#include <filesystem>

#include "platform/BitmapFont.h"
#include "platform/Raster.h"

namespace platform {

class Engine;

// What the running engine shows now, drawn at width x height pixels over black. Graphics are laid
// one over another in the order the hit test ranks them (canvas sorting order, then scene load
// order, then hierarchy order), each in its rectangle with its colour's alpha: a plain graphic as
// its colour, a picture as a bordered placeholder whose colour comes from its path, tinted by the
// graphic's colour, with the picture's name (its path's last part) across its top, a text in its colour with an outline. Each canvas's design area is scaled
// evenly to fit the screen and centred. `font` draws the texts; null takes BitmapFont::standard()
// (read only when a text is drawn). Throws std::invalid_argument for a size below 1 x 1 or over
// the Raster limits.
// With `nameEveryPicture`, a plain picture (one with no picture path, as the console player's rooms
// have) carries its object's name across its top too, so a screenshot tells the boxes apart.
Raster captureScreen(const Engine& engine, int width, int height, const BitmapFont* font = nullptr,
                     bool nameEveryPicture = false);

// The same at the screen's size in pixels (Screen::width() x Screen::height()).
Raster captureScreen(const Engine& engine);

// Captures the screen at its size and writes it as PNG, replacing the file. A capture that cannot
// be made or written is logged at error level and gives false: it never throws to the game.
bool captureScreenToFile(const Engine& engine, const std::filesystem::path& file, bool nameEveryPicture = false);

// Writes PNG bytes of a picture, replacing the file (its folder is made when missing). Throws PngError or std::runtime_error naming
// the file and the reason.
void writePngFile(const std::filesystem::path& file, const Raster& picture);

}  // namespace platform
