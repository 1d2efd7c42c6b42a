/*
 * Plays sounds over two channels, audiosource for effects and principalMusic for music. Effect
 * calls end in Efecto, which starts one clip and returns. Music calls share one track, so they
 * begin by cancelling whatever pending start (musicRoutine) or fade-out (fadeRoutine) is still
 * running, then set pitch, clip and loop before Play. Open must run first: it registers the object
 * in instance and loads the volumes, or marks it as a duplicate, after which the play and setter
 * calls return without doing anything.
 */
#include "services/SoundManager.h"

#include "backend/PreferenceKeys.h"
#include "platform/Log.h"

SoundManager* SoundManager::instance = nullptr;

namespace {

// Prefix of the default clip names, so intro starts out as "sounds/intro". A name set from outside
// has to carry the folder itself, since nothing adds it later.
const std::string kSounds = "sounds/";

}  // namespace

SoundManager::SoundManager()
    : intro(kSounds + "intro"),
      gameplaySong(kSounds + "gameplaySong"),
      isla1Sound(kSounds + "isla1Sound"),
      casillaOk(kSounds + "casillaOk"),
      fail(kSounds + "fail"),
      beginButton(kSounds + "beginButton"),
      bonusDisponible(kSounds + "bonusDisponible"),
      marcaLibre(kSounds + "marcaLibre"),
      goldBall(kSounds + "goldBall"),
      tapWood(kSounds + "tapWood"),
      bingo(kSounds + "bingo"),
      scoring(kSounds + "scoring"),
      avisoTiempo(kSounds + "avisoTiempo"),
      sumaTiempo(kSounds + "sumaTiempo"),
      doblePuntos(kSounds + "doblePuntos"),
      notaDo(kSounds + "notaDo"),
      notaRe(kSounds + "notaRe"),
      notaMi(kSounds + "notaMi"),
      notaFa(kSounds + "notaFa"),
      notaSol(kSounds + "notaSol"),
      notaLa(kSounds + "notaLa"),
      notaSi(kSounds + "notaSi"),
      aplauso(kSounds + "aplauso"),
      perder(kSounds + "perder"),
      sonidoBombo(kSounds + "sonidoBombo"),
      freeCoinsSound(kSounds + "freeCoinsSound"),
      noadsSound(kSounds + "noadsSound"),
      victoria(kSounds + "victoria"),
      ding(kSounds + "ding"),
      candadoRoto(kSounds + "candadoRoto"),
      ganaCoins(kSounds + "ganaCoins"),
      pierdeCoins(kSounds + "pierdeCoins"),
      abrirCofre(kSounds + "abrirCofre") {}

SoundManager::~SoundManager() {
    // A duplicate that is destroyed must leave the first object's registration in place, hence the
    // comparison.
    if (instance == this) instance = nullptr;
}

void SoundManager::Open() {
    // The second test lets the registered object be opened again without turning itself into a
    // duplicate.
    if (instance && instance != this) {
        // One player for the whole run: a second one stays silent.
        duplicate = true;
        lm::Log::Debug("SoundManager already exists; the new one stays silent");
        // Leaves before the preferences and channels are touched, so a duplicate changes neither.
        return;
    }
    instance = this;
    // The defaults are written only when no value is stored, so a player's own setting, including
    // 0, is kept.
    if (!pref::volumenMusica.Exists()) pref::volumenMusica.Set(0.5f);
    if (!pref::volumenEfectos.Exists()) pref::volumenEfectos.Set(1);
    CargaVolumenes();
}

// Falls back to the same defaults that Open stores, 0.5 for music and 1 for effects, if a
// preference is absent.
void SoundManager::CargaVolumenes() {
    volumenMusica = pref::volumenMusica.GetOr(0.5f);
    volumenEfectos = pref::volumenEfectos.GetOr(1);
    principalMusic.SetVolume(volumenMusica);
    audiosource.SetVolume(volumenEfectos);
}

void SoundManager::SetVolumenMusica(float volumen) {
    if (duplicate) return;
    // The preference has to be updated along with the channel: PlayIntro reloads the stored
    // volumes, and a value set on the channel alone would be lost there.
    pref::volumenMusica.Set(volumen);
    volumenMusica = volumen;
    principalMusic.SetVolume(volumen);
}

void SoundManager::SetVolumenEfectos(float volumen) {
    if (duplicate) return;
    pref::volumenEfectos.Set(volumen);
    volumenEfectos = volumen;
    audiosource.SetVolume(volumen);
}

// The common way out for effects. The duplicate check here covers the one-line Play methods, which
// have none of their own.
void SoundManager::Efecto(const std::string& clip, float volumeScale) {
    if (duplicate) return;
    audiosource.PlayOneShot(clip, volumeScale);
}

void SoundManager::PlayButton() {
    // Shares the freeCoinsSound clip, so replacing that clip changes the button sound as well.
    Efecto(freeCoinsSound);
}
void SoundManager::PlayCasillaOk() {
    Efecto(casillaOk);
}
void SoundManager::PlayFail() {
    Efecto(fail);
}
void SoundManager::PlayBeginButton() {
    Efecto(beginButton);
}
void SoundManager::PlayMarcaLibre() {
    Efecto(marcaLibre);
}
void SoundManager::PlayBoladeOro() {
    Efecto(goldBall);
}
void SoundManager::PlayTapWood() {
    Efecto(tapWood);
}
void SoundManager::PlayDo() {
    Efecto(notaDo);
}
void SoundManager::PlayRe() {
    Efecto(notaRe);
}
void SoundManager::PlayMi() {
    Efecto(notaMi);
}
void SoundManager::PlayFa() {
    Efecto(notaFa);
}
void SoundManager::PlaySol() {
    Efecto(notaSol);
}
void SoundManager::PlayLa() {
    Efecto(notaLa);
}
void SoundManager::PlaySi() {
    Efecto(notaSi);
}
void SoundManager::PlayVictoria() {
    Efecto(victoria);
}
void SoundManager::PlayAbrirCofre() {
    Efecto(abrirCofre);
}
void SoundManager::PlayGanaCoins() {
    Efecto(ganaCoins);
}
void SoundManager::PlayScoring() {
    Efecto(scoring);
}
void SoundManager::PlayAvisoTiempo() {
    Efecto(avisoTiempo);
}
void SoundManager::PlaySumaTiempo() {
    Efecto(sumaTiempo);
}
void SoundManager::PlayDoblePuntos() {
    Efecto(doblePuntos);
}
void SoundManager::PlayAplauso() {
    Efecto(aplauso);
}
void SoundManager::PlayPerder() {
    Efecto(perder);
}
void SoundManager::PlayBombo() {
    Efecto(sonidoBombo);
}
void SoundManager::PlayNoAds() {
    Efecto(noadsSound);
}
void SoundManager::PlayDing() {
    Efecto(ding);
}
void SoundManager::PlayCandadoRoto() {
    Efecto(candadoRoto);
}
void SoundManager::PlayPierdeCoins() {
    Efecto(pierdeCoins);
}

void SoundManager::PlayBingo() {
    Efecto(bingo, 0.5f);
}

void SoundManager::PlayBonusDisponible() {
    if (duplicate) return;
    // The handle is not kept, so StopMusicRoutines does not cancel this effect when the music
    // changes during the wait.
    StartRoutine(BonusTrasEspera(), "PlayBonusDisponible");
}

lm::Routine SoundManager::BonusTrasEspera() {
    co_await lm::WaitSeconds(0.3f);
    Efecto(bonusDisponible);
}

// ---- Music ----

void SoundManager::StopMusicRoutines() {
    // A newer track wins over one still waiting to start or fading out.
    musicRoutine.Stop();
    // An interrupted fade leaves the channel part way down. Starting from 0.5 and stopped after
    // one step it stands at 0.2, and the next track would play at that level without this reset.
    if (fadeRoutine.Running()) {
        fadeRoutine.Stop();
        principalMusic.SetVolume(fadeVolume);
    }
}

void SoundManager::PlayIntro() {
    if (duplicate) return;
    StopMusicRoutines();
    audiosource.Stop();
    principalMusic.Stop();
    CargaVolumenes();
    // Undoes the 1.2 that AceleraMusica may have left from a match.
    principalMusic.SetPitch(1);
    principalMusic.clip = intro;
    principalMusic.loop = false;
    principalMusic.Play();
}

void SoundManager::PlayIntroDelay(float delay) {
    if (duplicate) return;
    // Stops only the routines, not the channel: the current track keeps playing until the delay
    // has passed and PlayIntro replaces it.
    StopMusicRoutines();
    musicRoutine = StartRoutine(IntroTrasEspera(delay), "PlayIntroDelay");
}

lm::Routine SoundManager::IntroTrasEspera(float delay) {
    co_await lm::WaitSeconds(delay);
    // PlayIntro calls StopMusicRoutines, which stops musicRoutine. The handle is emptied first so
    // that this routine does not stop itself while it is still running.
    musicRoutine = {};
    PlayIntro();
}

void SoundManager::PlayPrincipalMusic() {
    if (duplicate) return;
    StopMusicRoutines();
    // Both channels fall silent at once; the match track follows from the routine, and any other
    // music call made in between cancels it.
    audiosource.Stop();
    principalMusic.Stop();
    musicRoutine = StartRoutine(MusicaPrincipalTrasEspera(), "PlayPrincipalMusic");
}

lm::Routine SoundManager::MusicaPrincipalTrasEspera() {
    co_await lm::WaitSeconds(5);
    // Cuts effects that began during the five-second wait, so the track starts alone.
    audiosource.Stop();
    principalMusic.SetPitch(1);
    principalMusic.clip = gameplaySong;
    principalMusic.loop = true;
    principalMusic.Play();
}

void SoundManager::PlayPrincipalIslandMusic() {
    if (duplicate) return;
    StopMusicRoutines();
    audiosource.Stop();
    principalMusic.Stop();
    principalMusic.SetPitch(1);
    principalMusic.clip = isla1Sound;
    principalMusic.loop = true;
    principalMusic.Play();
}

void SoundManager::AceleraMusica() {
    if (!duplicate) principalMusic.SetPitch(1.2f);
}

void SoundManager::DeceleraMusica() {
    if (!duplicate) principalMusic.SetPitch(1);
}

void SoundManager::PararMusicaPrincipal() {
    // A second call during a fade is ignored. It would otherwise record the half-faded level in
    // fadeVolume and restore that afterwards.
    if (duplicate || fadeRoutine.Running()) return;
    fadeVolume = principalMusic.Volume();
    fadeRoutine = StartRoutine(FadeOut(), "PararMusicaPrincipal");
}

lm::Routine SoundManager::FadeOut() {
    float volumen = fadeVolume;
    while (volumen > 0) {
        volumen -= 0.3f;
        principalMusic.SetVolume(volumen > 0 ? volumen : 0);
        co_await lm::WaitSeconds(0.1f);
    }
    // Stopping comes before restoring the volume, or the end of the track would be heard again at
    // full level.
    principalMusic.Stop();
    principalMusic.SetVolume(fadeVolume);
}

// The list is kept by hand, so a new clip field must be added here too. It returns the current
// names, including those changed after construction.
std::vector<std::string> SoundManager::AllClips() const {
    return {intro,       gameplaySong, isla1Sound, casillaOk,   fail,           beginButton, bonusDisponible,
            marcaLibre,  goldBall,     tapWood,    bingo,       scoring,        avisoTiempo, sumaTiempo,
            doblePuntos, notaDo,       notaRe,     notaMi,      notaFa,         notaSol,     notaLa,
            notaSi,      aplauso,      perder,     sonidoBombo, freeCoinsSound, noadsSound,  victoria,
            ding,        candadoRoto,  ganaCoins,  pierdeCoins, abrirCofre};
}
