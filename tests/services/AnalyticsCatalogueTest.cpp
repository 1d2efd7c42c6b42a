// The catalogue's counted and once-only rules, the score bands and the play-time clock.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "ServicesFixture.h"
#include "backend/PreferenceKeys.h"
#include "platform/AnalyticsFileSink.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {

// Drives one ZebAnalytics object and checks which events reach the recording sink, by destination,
// name and order. The sink, the analytics service object and the frame stepping come from the base
// fixture, while counters and once-only marks sit in preferences, so the order of calls inside a
// test decides what fires. Tests that need other settings register a second service object through
// AnalyticsServices::Set and put the fixture's own back before that object dies. The file log is
// checked by reading its JSON lines back after the writer is gone.
class AnalyticsCatalogue : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        za = Persistent<ZebAnalytics>();
        // Whatever set-up recorded is discarded, so the exact-list comparisons in the tests start
        // from an empty sink.
        sink->events.clear();
    }
    ZebAnalytics* za = nullptr;
};

// A band is named after the upper limit that the score stays below, so a score equal to a limit
// belongs to the next band: 499 gives "500", while 500 gives "1000".
TEST_F(AnalyticsCatalogue, ScoreBandsFollowTheUpperLimits) {
    // The steps are uneven, so a band cannot be worked out from one fixed width: 3000 goes up to
    // 4000, 4000 only to 4500, and 9000 to 10000. Negative scores share the lowest band, and from
    // 20000 upwards the name is empty.
    const std::pair<int, const char*> cases[] = {
        {-5, "500"},      {0, "500"},       {499, "500"},    {500, "1000"},
        {2999, "3000"},   {3000, "4000"},   {3999, "4000"},  {4000, "4500"},
        {8999, "9000"},   {9000, "10000"},  {9999, "10000"}, {18999, "19000"},
        {19000, "20000"}, {19999, "20000"}, {20000, ""},     {54321, ""}};
    for (auto& [points, band] : cases)
        EXPECT_EQ(ZebAnalytics::BandaPuntuacion(points), band) << points;

    // The event name joins the chosen casino and the band. With casino 4, a score of 499 ends in
    // "4_500", and 20000 has an empty band, which leaves the trailing underscore in place.
    pref::casinoElegido.Set(4);
    za->MandaPuntuacionFinal(499);
    za->MandaPuntuacionFinal(20000);
    EXPECT_EQ(sink->Names("firebase"), (std::vector<std::string>{"pts_casino_4_500", "pts_casino_4_"}));
    EXPECT_TRUE(sink->Names("adjust").empty());
}

TEST_F(AnalyticsCatalogue, VideoRequestsAreCountedAloneAndWithInterstitials) {
    // Four requests stop one short of the step at five, so after the clear the fifth request shows
    // its events alone.
    for (int i = 0; i < 4; ++i)
        za->VideoSolicitado("home");
    sink->events.clear();
    za->VideoSolicitado("home");
    // With no interstitials seen, the video count and the combined count reach five on the same
    // call, which is why one request yields three events in this order.
    EXPECT_EQ(sink->Names("firebase"),
              (std::vector<std::string>{"Video_Reward_home", "Video_Reward_5", "video_or_inter_5"}));
    const lm::AnalyticsEvent* adjust = sink->Find("adjust", "video_or_inter_5");
    // Ends the test here if the event is absent, because the next check reads through the pointer.
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->params.value("Mediador", ""), "IronSource");

    // Interstitials seen earlier move the combined count on its own.
    pref::videosVistos.Set(0);
    // Two interstitials and three videos make five in the combined count on the last request,
    // while the video count stands at 3 and stays below its own step.
    pref::interVistos.Set(2);
    sink->events.clear();
    for (int i = 0; i < 3; ++i)
        za->VideoSolicitado("tienda");
    EXPECT_EQ(sink->Count("firebase", "video_or_inter_5"), 1);
    EXPECT_EQ(sink->Count("firebase", "Video_Reward_5"), 0);
    EXPECT_EQ(sink->Count("firebase", "Video_Reward_tienda"), 3);
}

TEST_F(AnalyticsCatalogue, PlayCountsFireOnceEachAndOnlyTheFirstThreeReachAdjust) {
    // Running on to 120 goes past the highest step, so a step that fired again after 100 would
    // lengthen the exact lists below.
    for (int i = 0; i < 120; ++i)
        za->PartidaJugada();
    EXPECT_EQ(sink->Names("firebase"),
              (std::vector<std::string>{"play_3_times", "play_5_times", "play_10_times", "play_20_times",
                                        "play_50_times", "play_100_times"}));
    EXPECT_EQ(sink->Names("adjust"),
              (std::vector<std::string>{"play_3_times", "play_5_times", "play_10_times"}));
}

TEST_F(AnalyticsCatalogue, OnceOnlyFlagsFireOnceAndCountersAtTheirStep) {
    // The second pass repeats the same calls, so an event whose mark was not kept would appear
    // twice in the list.
    for (int i = 0; i < 2; ++i) {
        za->MandaIsla("1");
        za->MandaIsla("2");
        za->level_X("3");
        za->level_X("12");
        za->First_game_finished();
        za->Second_game_finished();
    }
    // This is the third call in total, and the list still holds a single second_game_finished: the
    // counter fires at its step and stays quiet beyond it.
    za->Second_game_finished();
    EXPECT_EQ(sink->Names("firebase"),
              (std::vector<std::string>{"isla_1", "isla_2", "home_click_level_3", "home_click_level_12",
                                        "first_game_finished", "second_game_finished"}));
    EXPECT_EQ(sink->Names("gameanalytics", "design"), (std::vector<std::string>{"endFirstGame"}));
}

TEST_F(AnalyticsCatalogue, AdjustTokensComeFromSettingsWithSharedTokensForTheRest) {
    lm::AnalyticsSettings settings;
    // An event takes the token under its own name first, then the shared "_other" entry of its
    // family. isla_1 gives aaa111, isla_3 has no entry and falls back to bbb222, and level 14
    // falls back to ccc333.
    settings.adjustTokens = {
        {"isla_1", "aaa111"}, {"isla_other", "bbb222"}, {"home_click_level_other", "ccc333"}};
    lm::AnalyticsLocalServices configured(settings);
    // Ownership of the sink moves into the service object, so the plain pointer is good only while
    // `configured` lives.
    auto* recorder = static_cast<RecordingSink*>(configured.AddSink(std::make_unique<RecordingSink>()));
    lm::AnalyticsServices::Set(&configured);
    za->MandaIsla("1");
    za->MandaIsla("3");
    za->level_X("14");
    za->levelUp();  // no token configured: recorded with an empty one
    // The fixture's object goes back in before `configured` leaves scope; otherwise the registered
    // pointer would dangle after the test body.
    lm::AnalyticsServices::Set(&analytics);
    std::vector<std::string> tokens;
    for (auto& e : recorder->events)
        if (e.destination == "adjust") tokens.push_back(e.token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"aaa111", "bbb222", "ccc333", ""}));
}

TEST_F(AnalyticsCatalogue, MilestonesOnceOnlyOrRepeatable) {
    // Capturing starts before the repeated unlock, whose refusal is what writes the message
    // checked below.
    lm::LogCapture log;
    za->CasinoDesbloqueado(3);
    za->CasinoDesbloqueado(3);
    za->CasinoDesbloqueado(4);
    za->IdentificarUsuario("u-1");
    za->IdentificarUsuario("u-1");
    EXPECT_EQ(sink->Count("firebase", "unlock_casino_3"), 1);
    EXPECT_EQ(sink->Count("rudderstack", "unlock_casino_3"), 1);
    // Identifying is repeatable: two calls with the same user give two events, unlike the second
    // unlock of casino 3.
    EXPECT_EQ(sink->Count("firebase", "first_launch"), 2);
    EXPECT_EQ(sink->Count("rudderstack", "u-1"), 2);  // identify
    EXPECT_TRUE(log.Contains("El evento ya ha sido enviado previamente."));
    // The once-only mark is a preference stored under the event's own name.
    EXPECT_EQ(lm::Prefs::GetInt("unlock_casino_3"), 1);
    EXPECT_FALSE(lm::Prefs::Store().Dirty());  // saved at once
}

TEST_F(AnalyticsCatalogue, MilestoneCarriesThePlayTimeClock) {
    // Frames of a quarter second: the clock folds the elapsed time in once a second has gathered.
    for (int i = 0; i < 10; ++i)
        Frame(0.25);
    // Ten frames make 2.5 s, of which two whole seconds are folded in and 0.5 s is still waiting.
    // A quarter is exact in binary, so the sums do not drift around the one-second mark.
    EXPECT_FLOAT_EQ(pref::TotalPlayTime.Get(), 2.0f);
    for (int i = 0; i < 2; ++i)
        Frame(0.25);  // 3 s of play; the last half-second not yet folded in
    EXPECT_FLOAT_EQ(pref::TotalPlayTime.Get(), 3.0f);

    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Rounding
    // halves up would give 3 and 1 for the first and last rows.
    const std::pair<float, int> rounding[] = {{2.5f, 2}, {3.5f, 4}, {4.49f, 4}, {4.51f, 5}, {0.5f, 0}};
    for (auto& [total, seconds] : rounding) {
        pref::TotalPlayTime.Set(total);
        EXPECT_EQ(ZebAnalytics::TotalPlayTimeSeconds(), seconds) << total;
    }
    pref::TotalPlayTime.Set(41.5f);
    za->SendMilestone("spin_wheel", true);
    const lm::AnalyticsEvent* event = sink->Find("firebase", "spin_wheel");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->params["inGameSeconds"], 42);
    EXPECT_EQ(sink->Find("rudderstack", "spin_wheel")->params["inGameSeconds"], 42);
}

TEST_F(AnalyticsCatalogue, FirstOpenThenOpen) {
    za->OnFirebaseReady();
    EXPECT_EQ(sink->Count("firebase", "first_open"), 1);
    EXPECT_EQ(sink->Count("adjust", "first_open"), 1);
    EXPECT_EQ(sink->Count("gameanalytics", "firstLaunch"), 1);
    EXPECT_EQ(sink->Count("firebase", "login"), 1);
    EXPECT_TRUE(analytics.FirebaseCollectionEnabled());

    // Clearing here makes the zeros below speak for the second call alone.
    sink->events.clear();
    za->OnFirebaseReady();  // the next start
    EXPECT_EQ(sink->Count("firebase", "first_open"), 0);
    EXPECT_EQ(sink->Count("adjust", "first_open"), 0);
    EXPECT_EQ(sink->Count("gameanalytics", "firstLaunch"), 0);
}

TEST_F(AnalyticsCatalogue, ProgressionNamesTwoDigitCasinosAndIslands) {
    // The number is padded to two digits. An island name joins the casino at 6 and 11 but not at 7
    // or 12, which fits a new island after each five casinos: (6 - 1) / 5 + 1 = 2 and (11 - 1) / 5
    // + 1 = 3.
    const std::pair<int, std::vector<std::string>> cases[] = {{7, {"Casino_07"}},
                                                              {12, {"Casino_12"}},
                                                              {6, {"Casino_06", "Island_02"}},
                                                              {11, {"Casino_11", "Island_03"}}};
    for (auto& [casino, names] : cases) {
        sink->events.clear();
        za->ProgressionCasino(casino);
        EXPECT_EQ(sink->Names("gameanalytics", "progression"), names) << casino;
    }
}

TEST_F(AnalyticsCatalogue, VariantNamesFollowTheFlags) {
    // The flags object must exist before its fields can be switched. The calls before the switch
    // run on the build values, which give the "_M" ending.
    auto* flags = Persistent<VariablesRemotas>();
    pref::casinoElegido.Set(2);
    za->Caja2_clicked();
    // The argument picks the form of the name, 0 for "add" and 1 for "used". The double underscore
    // in the "add" form is part of the expected name.
    za->DoblePuntos_metrica(0);
    za->DoblePuntos_metrica(1);
    za->BoosterMetrica(9, 0);
    // Switching both flags midway changes the later names: caja3_comprada comes without a group
    // ending, and the completed reward ends in "_N".
    flags->boostersObligatorios = false;
    flags->nuevoGamePlay = false;
    za->Caja3Comprada();
    za->VideoCompletado("home");
    EXPECT_EQ(
        sink->Names("firebase"),
        (std::vector<std::string>{"Booster2_clicked_M", "DoblePuntos_add__casino_2",
                                  "DoblePuntos_used_casino_2", "RecargaAutomatica_add_casino_2",
                                  "caja3_comprada", "Video_Reward_home_completed", "Reward_completed_N"}));
}

TEST_F(AnalyticsCatalogue, MatchRewardsWaitForTheFirstMatchToEnd) {
    za->First_game_started();
    EXPECT_FALSE(za->mandaRecompensas);
    // Sent while rewards are still off, so it leaves no trace in the resource list below.
    za->MandaRecompensaFinalPartida(100, 3);
    // The second start turns rewards on, yet first_game_started is still counted once.
    za->First_game_started();
    EXPECT_TRUE(za->mandaRecompensas);
    za->MandaRecompensaFinalPartida(100, 0);  // no cups: the service drops zero amounts
    EXPECT_EQ(sink->Count("firebase", "first_game_started"), 1);
    EXPECT_EQ(sink->Names("gameanalytics", "resource"), (std::vector<std::string>{"reward:endGame"}));
}

}  // namespace

namespace {

TEST_F(AnalyticsCatalogue, OperatorLogHoldsEveryEventButNoSecret) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("lumora-analytics-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The data folder is a global setting, so the old value is kept and restored at the end for
    // later tests.
    std::string previous = lm::Paths::DataFolder();
    lm::Paths::SetDataFolder(folder.string());
    lm::AnalyticsSettings settings;
    settings.logFile = "analytics.jsonl";
    settings.rudderWriteKey = "very-secret-key";
    settings.adjustTokens = {{"level_up", "abc123"}};
    {
        // The service object lives in its own block so that its file sink is destroyed, and its
        // output written out, before the log is read.
        lm::AnalyticsLocalServices local(settings);
        local.AddStandardSinks();
        lm::AnalyticsServices::Set(&local);
        za->Start();  // RudderStack set-up with the write key
        za->levelUp();
        za->SendMilestone("spin_wheel", true);
        lm::AnalyticsServices::Set(&analytics);
    }
    std::ifstream in(folder / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // The raw line is searched before parsing, so the key would be found in whichever field it
        // appeared.
        EXPECT_EQ(line.find("very-secret-key"), std::string::npos);
        lines.push_back(nlohmann::json::parse(line));
    }
    auto has = [&](const char* destination, const char* name) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l["destination"] == destination && l["name"] == name; });
    };
    EXPECT_TRUE(has("firebase", "level_up"));
    EXPECT_TRUE(has("adjust", "level_up"));
    EXPECT_TRUE(has("firebase", "spin_wheel"));
    EXPECT_TRUE(has("rudderstack", "spin_wheel"));
    lm::Paths::SetDataFolder(previous);
    fs::remove_all(folder);
}

}  // namespace

namespace {

TEST(AnalyticsFileLog, StartsAFreshFileOnceItPassesItsLimit) {
    namespace fs = std::filesystem;
    fs::path path =
        fs::temp_directory_path() / ("lumora-analytics-log-" + std::to_string(::getpid()) + ".jsonl");
    fs::remove(path);
    fs::remove(path.string() + ".1");
    {
        // The limit is tiny so that thirty records pass it and push the older ones into the ".1"
        // file.
        lm::AnalyticsFileSink log(path.string(), 400);
        for (int i = 0; i < 30; ++i)
            log.Record({"firebase", "event", "event_" + std::to_string(i)});
    }
    EXPECT_TRUE(fs::exists(path.string() + ".1"));
    // The bound sits above 400 because a file can overshoot its limit by the record that crosses
    // it.
    EXPECT_LT(fs::file_size(path), 600u);
    EXPECT_LT(fs::file_size(path.string() + ".1"), 600u);
    std::ifstream in(path);
    std::string last;
    for (std::string line; std::getline(in, line);)
        last = line;
    // The newest record has to be in the current file, not in the one set aside.
    EXPECT_EQ(nlohmann::json::parse(last)["name"], "event_29");
    fs::remove(path);
    fs::remove(path.string() + ".1");
}

}  // namespace
