// Runs inside the game's module, before the game starts: the data folder /data is the browser's
// IndexedDB copy of it, loaded into memory first. The game asks for a copy back after every
// frame that wrote to the folder (Module.tugSaveData); copies never overlap, and one asked for
// while another runs follows it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tug-data');
    FS.syncfs(true, function (err) {
        if (err) {
            Module.tugSync.lastError = String(err);
            console.error('tug: cannot read the saved game from the browser\'s storage (' + err +
                          '): this session will not be kept');
        }
        Module.tugSync.loaded = true;
        removeRunDependency('tug-data');
    });
});

Module.tugSync = { saves: 0, inFlight: false, again: false, loaded: false, lastError: '' };
Module.tugSaveData = function () {
    var sync = Module.tugSync;
    if (sync.inFlight) {
        sync.again = true;
        return;
    }
    sync.inFlight = true;
    FS.syncfs(false, function (err) {
        sync.inFlight = false;
        if (err) {
            sync.lastError = String(err);
            console.error('tug: cannot keep the game in the browser\'s storage: ' + err);
        } else {
            sync.saves++;
        }
        if (sync.again) {
            sync.again = false;
            Module.tugSaveData();
        }
    });
};
