#pragma once

// Teaches the scene reader the title, the stage select and the dialogue's scenario loader:
// "title" and "title2" (attribute webviewのサイズ指定用: the object whose rectangle the house page
// covers), "select", "select2" and "kyakuhonManager". Calling again changes nothing.
void registerTitleShellTypes();
