#pragma once
#include <vector>

#include "stages/template/ItemUse.h"
#include "stages/template/Shapes.h"

// The chain of st3's items: the uses on their own zones, the box of "ex_01", and the three uses
// that are the safe branch of a guarded place (the tree vase, the vase of "ex_05", the horse).
std::vector<stagekit::ItemUseRow> st3ItemUses();
stagekit::Scripted st3BoxOfEx01();

stagekit::Steps st3ShurikenOnTheTreeVase();
stagekit::Steps st3Shuriken2OnTheVase();
stagekit::Steps st3CarrotOnTheHorse();
// Their redraws: what each step leaves in the room, as the room's redraw replays it.
stagekit::Steps st3TreeVaseRedraw();
stagekit::Steps st3VaseRedraw();
stagekit::Steps st3HorseRedraw();
