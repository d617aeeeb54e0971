/*
 * Checks that interaction() answers no and drops messages by default, and that a
 * ScopedRecordingInteraction in scope replays queued answers, records each message and tracks
 * nested WaitCursor depth.
 */
#include "core/interaction.h"

#include <gtest/gtest.h>

using namespace tallyra;

TEST(Interaction, SilentByDefaultAndRecordingWhenInstalled) {
    EXPECT_FALSE(interaction().yesNo("?", "t"));
    {
        ScopedRecordingInteraction rec;
        rec.answers.push_back(true);
        EXPECT_TRUE(interaction().yesNo("Seguro?", "Tallyra"));
        EXPECT_FALSE(interaction().yesNo("Otra?", "Tallyra"));
        interaction().stop("Error", "Tallyra");
        {
            WaitCursor w1;
            WaitCursor w2;
        }
        // Three messages: two questions and the stop.
        EXPECT_EQ(rec.messages.size(), 3u);
        EXPECT_EQ(rec.last(), "Error");
        EXPECT_EQ(rec.maxWaitDepth, 2);
        EXPECT_EQ(rec.waitDepth, 0);
    }
    interaction().info("dropped", "t");
}
