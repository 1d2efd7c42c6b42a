// The sound player's channels, volumes and timed sounds, and the caller's clip table.
#include <filesystem>
#include <functional>

#include "ServicesFixture.h"
#include "backend/PreferenceKeys.h"
#include "services/SoundManager.h"
#include "services/VocesLector.h"

namespace fs = std::filesystem;

namespace {

// The player is not created in SetUp, so a test can store preferences or change the audio backend
// before calling Start.
class Sound : public ServicesTest {
protected:
    SoundManager* Start() {
        sm = Persistent<SoundManager>();
        return sm;
    }
    // Needs at least one recorded sound, since back() on an empty vector is undefined. The
    // reference must not be kept across another Play.
    const RecordingAudio::Played& Last() const { return audio.played.back(); }
    SoundManager* sm = nullptr;
};

// With no volumes stored, starting the player writes 0.5 for music and 1.0 for effects. The intro
// then plays at the music volume and the ding at the effects volume, which shows which setting
// governs each.
TEST_F(Sound, FirstStartStoresAndAppliesTheDefaultVolumes) {
    Start();
    EXPECT_FLOAT_EQ(pref::volumenMusica.Get(), 0.5f);
    EXPECT_FLOAT_EQ(pref::volumenEfectos.Get(), 1.0f);
    sm->PlayIntro();
    EXPECT_EQ(Last().clip, sm->intro);
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);
    EXPECT_FALSE(Last().loop);
    sm->PlayDing();
    EXPECT_FLOAT_EQ(Last().volume, 1.0f);
}

TEST_F(Sound, EveryEffectPlaysItsClipOnceAtTheEffectsVolume) {
    // Stored before Start and different from the default of 1.0, so the checks below show that the
    // stored value is the one used.
    pref::volumenEfectos.Set(0.8f);
    Start();
    using Op = void (SoundManager::*)();
    // Each row pairs a play method with the field that holds its clip name. Comparing against the
    // field keeps the test valid when a clip is renamed, and a new effect is covered by adding a
    // row.
    const std::pair<Op, std::string SoundManager::*> effects[] = {
        {&SoundManager::PlayButton, &SoundManager::freeCoinsSound},
        {&SoundManager::PlayCasillaOk, &SoundManager::casillaOk},
        {&SoundManager::PlayFail, &SoundManager::fail},
        {&SoundManager::PlayBeginButton, &SoundManager::beginButton},
        {&SoundManager::PlayMarcaLibre, &SoundManager::marcaLibre},
        {&SoundManager::PlayBoladeOro, &SoundManager::goldBall},
        {&SoundManager::PlayTapWood, &SoundManager::tapWood},
        {&SoundManager::PlayDo, &SoundManager::notaDo},
        {&SoundManager::PlayRe, &SoundManager::notaRe},
        {&SoundManager::PlayMi, &SoundManager::notaMi},
        {&SoundManager::PlayFa, &SoundManager::notaFa},
        {&SoundManager::PlaySol, &SoundManager::notaSol},
        {&SoundManager::PlayLa, &SoundManager::notaLa},
        {&SoundManager::PlaySi, &SoundManager::notaSi},
        {&SoundManager::PlayVictoria, &SoundManager::victoria},
        {&SoundManager::PlayAbrirCofre, &SoundManager::abrirCofre},
        {&SoundManager::PlayGanaCoins, &SoundManager::ganaCoins},
        {&SoundManager::PlayScoring, &SoundManager::scoring},
        {&SoundManager::PlayAvisoTiempo, &SoundManager::avisoTiempo},
        {&SoundManager::PlaySumaTiempo, &SoundManager::sumaTiempo},
        {&SoundManager::PlayDoblePuntos, &SoundManager::doblePuntos},
        {&SoundManager::PlayAplauso, &SoundManager::aplauso},
        {&SoundManager::PlayPerder, &SoundManager::perder},
        {&SoundManager::PlayBombo, &SoundManager::sonidoBombo},
        {&SoundManager::PlayNoAds, &SoundManager::noadsSound},
        {&SoundManager::PlayDing, &SoundManager::ding},
        {&SoundManager::PlayCandadoRoto, &SoundManager::candadoRoto},
        {&SoundManager::PlayPierdeCoins, &SoundManager::pierdeCoins},
    };
    for (auto& [op, clip] : effects) {
        size_t before = audio.played.size();
        std::invoke(op, *sm);
        // Each call must start exactly one sound. Stopping here on failure also keeps Last() from
        // describing the sound of an earlier row.
        ASSERT_EQ(audio.played.size(), before + 1);
        EXPECT_EQ(Last().clip, sm->*clip);
        EXPECT_FLOAT_EQ(Last().volume, 0.8f) << Last().clip;
        EXPECT_FALSE(Last().loop);
    }
    // Bingo stands outside the table because it plays at 0.4, half of the 0.8 that applies to the
    // rows above.
    sm->PlayBingo();
    EXPECT_EQ(Last().clip, sm->bingo);
    EXPECT_FLOAT_EQ(Last().volume, 0.4f);
}

// Each delay is bracketed from both sides: the bonus sound is silent after 0.25 seconds and has
// played by 0.35, and the match music is silent after 4.9 seconds and playing by 5.1.
TEST_F(Sound, TimedSoundsWaitTheirDelay) {
    Start();
    sm->PlayBonusDisponible();
    Run(0.25);
    EXPECT_TRUE(audio.played.empty());
    Run(0.1);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(Last().clip, sm->bonusDisponible);

    sm->PlayPrincipalMusic();
    Run(4.9);
    // Still one entry, the bonus sound, so the music has not started early.
    EXPECT_EQ(audio.played.size(), 1u);
    Run(0.2);
    EXPECT_EQ(Last().clip, sm->gameplaySong);
    EXPECT_TRUE(Last().loop);
    // Raises the pitch of the track already playing. The 1.2 must not carry over to the next
    // track, which is checked below.
    sm->AceleraMusica();
    EXPECT_FLOAT_EQ(sm->principalMusic.Pitch(), 1.2f);

    // A newer track wins over match music still waiting to start.
    sm->PlayPrincipalMusic();
    sm->PlayPrincipalIslandMusic();
    EXPECT_FLOAT_EQ(sm->principalMusic.Pitch(), 1.0f);
    // Six seconds outlast the match music's wait of about five, so a start that was still pending
    // would show up as the last sound.
    Run(6);
    EXPECT_EQ(Last().clip, sm->isla1Sound);
}

TEST_F(Sound, FadeOutTakesTwoStepsFromHalfVolumeThenRestoresIt) {
    Start();
    sm->PlayPrincipalIslandMusic();
    // Remembered now because Last() moves on as soon as another sound starts.
    int voice = Last().voice;
    // Drops volume calls made while the track was starting, so that the count below covers the
    // fade alone.
    audio.volumes.clear();
    sm->PararMusicaPrincipal();
    EXPECT_NEAR(sm->principalMusic.Volume(), 0.2f, 1e-5);
    Run(0.1);
    EXPECT_FLOAT_EQ(sm->principalMusic.Volume(), 0.0f);
    // Reaching zero volume does not stop the voice yet. That happens on the following step.
    EXPECT_TRUE(audio.stopped.empty());
    Run(0.1);
    EXPECT_NE(std::find(audio.stopped.begin(), audio.stopped.end(), voice), audio.stopped.end());
    // The return to 0.5 is not among the two recorded calls below, so it never reaches the voice
    // and can't be heard as a burst at the end of the fade.
    EXPECT_FLOAT_EQ(sm->principalMusic.Volume(), 0.5f);
    ASSERT_EQ(audio.volumes.size(), 2u);  // while the voice was playing: 0.2, then 0
    EXPECT_NEAR(audio.volumes[0].second, 0.2f, 1e-5);
    EXPECT_FLOAT_EQ(audio.volumes[1].second, 0.0f);
    sm->PlayPrincipalIslandMusic();
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);
}

TEST_F(Sound, VolumeSettingsAreStoredAndASecondPlayerStaysSilent) {
    Start();
    // Zero is stored as a volume in its own right and is not replaced by the default of 0.5.
    sm->SetVolumenMusica(0);
    sm->SetVolumenEfectos(0.3f);
    EXPECT_FLOAT_EQ(pref::volumenMusica.Get(), 0.0f);
    EXPECT_FLOAT_EQ(pref::volumenEfectos.Get(), 0.3f);
    sm->PlayTapWood();
    EXPECT_FLOAT_EQ(Last().volume, 0.3f);

    // The first player keeps the instance pointer. The second one can still be called, but its
    // sounds never reach the backend.
    auto* second = Persistent<SoundManager>();
    EXPECT_EQ(SoundManager::instance, sm);
    size_t before = audio.played.size();
    second->PlayTapWood();
    EXPECT_EQ(audio.played.size(), before);
}

TEST_F(Sound, MissingClipIsReportedOnceAndStaysSilent) {
    lm::Audio::SetBackend(nullptr);  // the silent backend, which looks for files
    // This folder is never created by the test, so no clip can be found in it.
    lm::Paths::SetAssetRoots({(fs::temp_directory_path() / "lumora-no-assets").string()});
    Start();
    // Capturing begins after Start, so only messages caused by the two PlayDing calls and what
    // follows are counted.
    lm::LogCapture log;
    sm->PlayDing();
    sm->PlayDing();
    // The asset roots belong to the process and this fixture's TearDown doesn't restore them, so
    // the test puts them back itself.
    lm::Paths::SetAssetRoots({LUMORA_TEST_ASSET_DIR});
    int reports = 0;
    for (auto& line : log.Lines())
        if (line.find("sounds/ding") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

// Numbers run from 1 to 75, and 0 and 76 just outside give an empty name. Spanish and Japanese
// have clips of their own, while languages without a voice, such as Catalan and Dutch, use the
// English one.
TEST_F(Sound, CallerTableByLanguage) {
    EXPECT_EQ(VocesLector::ClipNumero("Spanish", 17), "voices/numeros_17");
    EXPECT_EQ(VocesLector::ClipNumero("Japanese", 75), "voices/numerosJapones_75");
    EXPECT_EQ(VocesLector::ClipNumero("Catalan", 1), "voices/numerosEnglish_1");
    EXPECT_EQ(VocesLector::ClipNumero("French", 0), "");
    EXPECT_EQ(VocesLector::ClipNumero("French", 76), "");
    EXPECT_EQ(VocesLector::ClipPalabra("English", VocesLector::Palabra::TresEmpezar), "voices/threeInit");
    EXPECT_EQ(VocesLector::ClipPalabra("German", VocesLector::Palabra::Bingo), "voices/bingoAleman");
    EXPECT_EQ(VocesLector::ClipPalabra("", VocesLector::Palabra::Vamos), "voices/go");
    EXPECT_EQ(VocesLector::IdiomaVoz("Dutch"), "English");
}

// Every name the sound player and the caller ask for is a file the asset build makes.
TEST_F(Sound, EveryClipNameResolvesToAGeneratedFile) {
    fs::path generated = LUMORA_TEST_GENERATED_DIR;
    if (!fs::exists(generated / "sounds" / "manifest.txt") ||
        !fs::exists(generated / "voices" / "manifest.txt"))
        GTEST_SKIP() << "sounds or voices not generated (build lumora_assets)";
    // Both folders are needed, because the generated sounds and voices live apart from the
    // checked-in assets.
    lm::Paths::SetAssetRoots({LUMORA_TEST_ASSET_DIR, generated.string()});
    // Used directly for its file lookup and never installed as the audio backend.
    lm::SilentAudioBackend files;
    // Never started: only the clip names it holds from construction are read.
    SoundManager names;
    for (const std::string& clip : names.AllClips())
        EXPECT_TRUE(files.HasClip(clip)) << clip;
    int found = 0;
    for (std::string_view idioma : VocesLector::Idiomas()) {
        // HasClip returns a bool, which adds 1 for a file that exists and 0 for one that doesn't.
        for (int n = 1; n <= VocesLector::kNumeros; ++n)
            found += files.HasClip(VocesLector::ClipNumero(idioma, n));
        // The cast from a plain index needs the Palabra values to run from 0 to kPalabras - 1
        // without gaps.
        for (int w = 0; w < VocesLector::kPalabras; ++w)
            found += files.HasClip(VocesLector::ClipPalabra(idioma, static_cast<VocesLector::Palabra>(w)));
    }
    // Seven voices with 75 numbers and 8 words each make 525 + 56 = 581 files. The sum breaks when
    // a single file is missing and also when a voice is added, so the 7 has to change along with
    // the list of voices.
    EXPECT_EQ(found, 7 * 75 + 7 * 8);
    lm::Paths::SetAssetRoots({LUMORA_TEST_ASSET_DIR});
}

}  // namespace
