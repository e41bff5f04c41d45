// The game's documents folder lives in the browser's IndexedDB. Before the game starts, the stored files are
// copied into the in-memory file system; every atomic replace of a stored file flushes them back at once
// (the platform's folder sync calls Module.tarvexaFlushDocuments), so closing the tab after a result loses
// nothing.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var home = '/home/web_user/.local/share/tarvexa';
  var path = '';
  home.split('/').forEach(function (part) {
    if (!part) return;
    path += '/' + part;
    try { FS.mkdir(path); } catch (e) { /* already there */ }
  });
  FS.mount(IDBFS, {}, home);
  addRunDependency('tarvexa-documents');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Tarvexa: cannot read the saved files: ' + err);
    if (Module['tarvexaDocumentsLoaded']) Module['tarvexaDocumentsLoaded'](home);
    removeRunDependency('tarvexa-documents');
  });
});

(function () {
  var flushing = false;
  var again = false;
  Module['tarvexaFlushDocuments'] = function () {
    // One flush at a time; a write during a flush schedules one more right after it.
    if (flushing) { again = true; return; }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.warn('Tarvexa: cannot save the files: ' + err);
      if (again) { again = false; Module['tarvexaFlushDocuments'](); }
    });
  };
})();
