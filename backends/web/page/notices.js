// The page's own notices, in the game's languages, chosen by the browser's language.
'use strict';

(() => {
  const unkept = {
    es: 'Este navegador no guarda datos: tu progreso no se conservará.',
    en: 'This browser is not keeping data: your progress will not be saved.',
    fr: 'Ce navigateur ne conserve pas les données : ta progression ne sera pas enregistrée.',
    de: 'Dieser Browser speichert keine Daten: dein Fortschritt wird nicht gesichert.',
    it: 'Questo browser non conserva i dati: i tuoi progressi non verranno salvati.',
    pt: 'Este navegador não guarda dados: o teu progresso não será guardado.',
    ja: 'このブラウザはデータを保存しません。進行状況は保存されません。',
  };
  const code = (navigator.language || 'en').slice(0, 2).toLowerCase();
  document.getElementById('unkept').textContent = unkept[code] || unkept.en;
})();
