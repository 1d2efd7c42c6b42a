#pragma once
// The single sound player: one music channel, one effects channel, a fixed set of clips and one
// operation per sound. Volumes are player settings kept in the preferences. Kept for the whole run.
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Scene.h"

class SoundManager : public lm::Controller {
public:
    static SoundManager* instance;

    SoundManager();
    ~SoundManager() override;

    lm::AudioChannel audiosource{"effects"};
    lm::AudioChannel principalMusic{"music"};
    float volumenMusica = 0.5f;
    float volumenEfectos = 1;

    // Clips, by asset name (the configuration may change them before Open).
    std::string intro, gameplaySong, isla1Sound, casillaOk, fail, beginButton, bonusDisponible, marcaLibre,
        goldBall, tapWood, bingo, scoring, avisoTiempo, sumaTiempo, doblePuntos, notaDo, notaRe, notaMi,
        notaFa, notaSol, notaLa, notaSi, aplauso, perder, sonidoBombo, freeCoinsSound, noadsSound, victoria,
        ding, candadoRoto, ganaCoins, pierdeCoins, abrirCofre;

    // A second SoundManager removes itself; the first loads the stored volumes.
    void Open() override;

    // Effects: one clip, once, on the effects channel at the effects volume.
    void PlayButton();
    void PlayCasillaOk();
    void PlayFail();
    void PlayBeginButton();
    void PlayMarcaLibre();
    void PlayBoladeOro();
    void PlayTapWood();
    void PlayDo();
    void PlayRe();
    void PlayMi();
    void PlayFa();
    void PlaySol();
    void PlayLa();
    void PlaySi();
    void PlayVictoria();
    void PlayAbrirCofre();
    void PlayGanaCoins();
    void PlayScoring();
    void PlayAvisoTiempo();
    void PlaySumaTiempo();
    void PlayDoblePuntos();
    void PlayAplauso();
    void PlayPerder();
    void PlayBombo();
    void PlayNoAds();
    void PlayDing();
    void PlayCandadoRoto();
    void PlayPierdeCoins();

    void PlayBingo();            // half the effects volume
    void PlayBonusDisponible();  // after 0.3 s

    // Music.
    void PlayIntro();
    void PlayIntroDelay(float delay);
    void PlayPrincipalMusic();  // match music, 5 s after the call
    void PlayPrincipalIslandMusic();
    void AceleraMusica();         // pitch 1.2
    void DeceleraMusica();        // pitch 1
    void PararMusicaPrincipal();  // fade out, stop, restore the volume

    // Player settings: store and apply (sliders, on/off buttons).
    void SetVolumenMusica(float volumen);
    void SetVolumenEfectos(float volumen);
    // Re-reads both stored volumes into the fields and the channels.
    void CargaVolumenes();

    // The asset name of every clip field, for checks that the set is complete.
    std::vector<std::string> AllClips() const;

private:
    void Efecto(const std::string& clip, float volumeScale = 1);
    void StopMusicRoutines();
    lm::Routine IntroTrasEspera(float delay);
    lm::Routine MusicaPrincipalTrasEspera();
    lm::Routine BonusTrasEspera();
    lm::Routine FadeOut();
    lm::RoutineHandle musicRoutine, fadeRoutine;
    float fadeVolume = 0;  // the music volume before the fade-out, restored after it
    bool duplicate = false;
};
