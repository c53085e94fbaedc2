/*
 * Adds the story components to the registry, each under a string equal to its class name, odd
 * spellings included. The types are template arguments to add, so their headers are included
 * above.
 */
#include "game/story/register.h"

#include "game/story/Buy_Tickets.h"
#include "game/story/Call_Doctor.h"
#include "game/story/Change_Clothes.h"
#include "game/story/Crocodile_Task.h"
#include "game/story/Cure_Stag.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/TakeScreenshot.h"
#include "game/story/Selfies_Gallery.h"
#include "game/story/Cutscene_Off.h"
#include "game/story/Cutscene_reference.h"
#include "game/story/Eat_Breakfast.h"
#include "game/story/EndTimeline.h"
#include "game/story/End_Cutscene.h"
#include "game/story/End_TimelIne.h"
#include "game/story/Go_To_Sleep.h"
#include "game/story/Inform_Mom.h"
#include "game/story/Level_Two_Manager.h"
#include "game/story/Level_1.h"
#include "game/story/Mom_Subtitles.h"
#include "game/story/Return_Home.h"
#include "game/story/Take_Bike.h"
#include "game/story/Target.h"
#include "game/story/Test_Script.h"
#include "game/story/star_Cutscene.h"
#include "game/story/Visit_Stags.h"
#include "game/story/Zoo_Task1.h"
#include "game/story/Fruit_Shop.h"
#include "game/story/Feed_Goriila.h"
#include "game/story/Feed_Stags.h"
#include "game/story/Emd_StagCutscene.h"

namespace zd::game {

// A further story class needs its header above and one line here. The compiler checks the type but
// not the string, so a slip in the string only shows when something asks for the name.
void register_game_story(Registry& registry) {
    registry.add<Target>("Target");
    registry.add<Level_1>("Level_1");
    registry.add<star_Cutscene>("star_Cutscene");
    registry.add<End_Cutscene>("End_Cutscene");
    // Three names that are easily confused belong to separate types: End_TimelIne here,
    // EndTimeline just below and Ending_timeline near the end. Test_Script looks for this one.
    registry.add<End_TimelIne>("End_TimelIne");
    registry.add<Test_Script>("Test_Script");
    registry.add<EndTimeline>("EndTimeline");
    registry.add<Cutscene_reference>("Cutscene_reference");
    registry.add<Cutscene_Off>("Cutscene_Off");
    registry.add<Return_Home>("Return_Home");
    registry.add<Mom_Subtitles>("Mom_Subtitles");
    registry.add<Inform_Mom>("Inform_Mom");
    registry.add<Change_Clothes>("Change_Clothes");
    registry.add<Eat_Breakfast>("Eat_Breakfast");
    registry.add<Take_Bike>("Take_Bike");
    registry.add<Go_To_Sleep>("Go_To_Sleep");
    registry.add<Level_Two_Manager>("Level_Two_Manager");
    registry.add<Buy_Tickets>("Buy_Tickets");
    registry.add<Visit_Stags>("Visit_Stags");
    registry.add<Zoo_Task1>("Zoo_Task1");
    registry.add<Fruit_Shop>("Fruit_Shop");
    registry.add<Feed_Goriila>("Feed_Goriila");
    registry.add<Feed_Stags>("Feed_Stags");
    registry.add<Emd_StagCutscene>("Emd_StagCutscene");
    registry.add<Call_Doctor>("Call_Doctor");
    // No header above carries this name, so the class comes in through one of the others. The same
    // holds for stop_Doctor2, Stop_Friends, Stop_Friend1, stag_test, Ending_timeline and
    // ScreenshotPreview; bear it in mind before dropping an include.
    registry.add<Call_Doctor2>("Call_Doctor2");
    registry.add<Stop_Docotr>("Stop_Docotr");
    // The small first letter is part of the name, as in star_Cutscene.
    registry.add<stop_Doctor2>("stop_Doctor2");
    registry.add<Cure_Stag>("Cure_Stag");
    registry.add<Stop_Friends>("Stop_Friends");
    registry.add<Stop_Friend1>("Stop_Friend1");
    registry.add<stag_test>("stag_test");
    registry.add<Crocodile_Task>("Crocodile_Task");
    registry.add<Ending_timeline>("Ending_timeline");
    registry.add<TakeScreenshot>("TakeScreenshot");
    registry.add<ScreenshotPreview>("ScreenshotPreview");
    registry.add<Selfies_Gallery>("Selfies_Gallery");
}

}  // namespace zd::game
