// Sound through Web Audio. Clip names are the game's ("sounds/casillaOk", "voices/numeros_12"); their
// lengths come from clips.json, so the game can time a clip before it has been downloaded. The
// context starts on the first touch, as browsers require; until then voices keep time silently.
'use strict';

const LumoraAudio = (() => {
  let table = {};        // clip name -> {file, length}
  let context = null;
  const buffers = new Map();  // clip name -> AudioBuffer, or a Promise while loading
  const voices = new Map();   // voice id -> {source, gain, endsAt, loop, length}
  let nextVoice = 1;
  // The caller's voices of other languages are fetched only when that language is chosen.
  const LATE_VOICE = /^voices\/.*(Aleman|English|Frances|Italiano|Japones|Portugues)/;

  async function loadTable() {
    try {
      const reply = await fetch('clips.json');
      if (reply.ok) table = await reply.json();
    } catch (e) {
      table = {};
    }
  }

  function now() { return performance.now() / 1000; }

  function unlock() {
    if (!context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      context = new Context();
      for (const name of Object.keys(table)) if (!LATE_VOICE.test(name)) load(name);
    }
    if (context.state === 'suspended') context.resume();
  }

  function load(name) {
    const entry = table[name];
    if (!entry || !context) return null;
    let buffer = buffers.get(name);
    if (buffer) return buffer;
    buffer = fetch(entry.file)
                 .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status))))
                 .then((bytes) => context.decodeAudioData(bytes))
                 .then((decoded) => {
                   buffers.set(name, decoded);
                   return decoded;
                 })
                 .catch(() => {
                   buffers.delete(name);
                   return null;
                 });
    buffers.set(name, buffer);
    return buffer;
  }

  function start(voice, name, buffer) {
    if (!voices.has(voice) || !context) return;
    const v = voices.get(voice);
    // A clip that arrived late starts only while it would still be heard near its moment.
    const late = now() - v.startedAt;
    if (!v.loop && late > 0.3) return;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = v.loop;
    source.playbackRate.value = v.pitch;
    source.connect(v.gain);
    source.start();
    v.source = source;
  }

  function play(name, loop, volume, pitch) {
    const entry = table[name];
    if (!entry) return 0;
    const voice = nextVoice++;
    const v = {source: null, gain: null, startedAt: now(), loop, length: entry.length, pitch: pitch || 1,
               volume};
    voices.set(voice, v);
    if (context && context.state !== 'closed') {
      v.gain = context.createGain();
      v.gain.gain.value = volume;
      v.gain.connect(context.destination);
      const buffer = buffers.get(name) || load(name);
      if (buffer instanceof AudioBuffer) start(voice, name, buffer);
      else if (buffer) buffer.then((b) => b && start(voice, name, b));
    }
    return voice;
  }

  function stop(voice) {
    const v = voices.get(voice);
    voices.delete(voice);
    if (v && v.source) {
      try {
        v.source.stop();
      } catch (e) { /* not started yet */ }
    }
  }

  function setVolume(voice, volume) {
    const v = voices.get(voice);
    if (v && v.gain) v.gain.gain.value = volume;
  }

  function setPitch(voice, pitch) {
    const v = voices.get(voice);
    if (!v) return;
    v.pitch = pitch || 1;
    if (v.source) v.source.playbackRate.value = v.pitch;
  }

  function length(name) {
    const entry = table[name];
    return entry ? entry.length : 0;
  }

  return {loadTable, unlock, play, stop, setVolume, setPitch, length};
})();
