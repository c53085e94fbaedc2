// The game's lasting storage in a browser: IndexedDB mounted at /zooday and
// read back before main() starts, so the store opens on what was saved. Under
// node the real file system is used and nothing is mounted.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (typeof ENVIRONMENT_IS_NODE !== 'undefined' && ENVIRONMENT_IS_NODE) return;
  if (typeof IDBFS === 'undefined' || typeof indexedDB === 'undefined') {
    console.warn('zooday: no IndexedDB; progress lasts until the page closes');
    return;
  }
  FS.mkdirTree('/zooday');
  FS.mount(IDBFS, {}, '/zooday');
  Module.zdStorageMounted = true;
  addRunDependency('zooday-storage');
  FS.syncfs(true, function(err) {
    if (err) console.warn('zooday: reading IndexedDB back failed: ' + err);
    removeRunDependency('zooday-storage');
  });
});
