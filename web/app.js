// The page around the game: starts it in the canvas, keeps one game per browser, lets sound
// start on the first touch, keeps the page itself from scrolling or zooming, and registers the
// service worker that lets the game start offline.
//
// What tests and curious players can read: window.tugLog (every line the game printed),
// window.tugTrace() (the game's trace, one JSON object a line), window.tugLocate(WHERE) (where a
// control is), window.tugFrames (the count and duration in milliseconds of every frame) and
// window.tugState ('loading', 'running', 'refused', 'stopped').
(function () {
    'use strict';
    var canvas = document.getElementById('canvas');
    var message = document.getElementById('message');
    var log = (window.tugLog = []);
    var frames = (window.tugFrames = { count: 0, firstAt: 0, durations: [] });
    window.tugState = 'loading';

    function show(text) {
        message.textContent = text;
        message.hidden = false;
    }

    function print(text) {
        log.push(text);
        console.log(text);
    }

    // The game's arguments: its folders in the page's file system, its trace; ?level=N starts
    // in a level, as --level does on the desktop.
    var args = ['--data-dir', '/data', '--content', '/content', '--trace', '/tmp/trace.jsonl'];
    var level = new URLSearchParams(location.search).get('level');
    if (level && /^[0-9]{1,3}$/.test(level)) args.push('--level', level);

    var frameStart = 0;
    window.Module = {
        canvas: canvas,
        arguments: args,
        print: print,
        // A game that stops before its first frame says why on its error stream ("tug: ...").
        printErr: function (text) {
            print(text);
            if (frames.count === 0 && text.indexOf('tug: ') === 0) {
                window.tugState = 'stopped';
                show('Tug could not start: ' + text.substring(5));
            }
        },
        preMainLoop: function () {
            frameStart = performance.now();
        },
        postMainLoop: function () {
            var now = performance.now();
            if (frames.count === 0) frames.firstAt = now;
            frames.count++;
            frames.durations.push(now - frameStart);
            if (frames.durations.length > 4000) frames.durations.splice(0, 2000);
        },
        onRuntimeInitialized: function () {
            window.tugState = 'running';
        },
        tugStopped: function (error) {
            window.tugState = 'stopped';
            show(error ? 'Tug stopped: ' + error : 'Tug has ended. Reload the page to play again.');
        },
        onAbort: function (what) {
            window.tugState = 'stopped';
            show('Tug stopped: ' + what);
        },
    };
    // Where a UI button (by path) or a point of a level ("@PATH", "@+X,Y") is now, in the
    // page's CSS pixels: {x, y}, or {error}.
    window.tugLocate = function (where) {
        var answer = Module.ccall('tug_locate', 'string', ['string'], [where]);
        if (answer.indexOf('error: ') === 0) return { error: answer.substring(7) };
        var xy = answer.split(' ').map(Number);
        var box = canvas.getBoundingClientRect();
        return { x: box.left + xy[0] * box.width / canvas.width,
                 y: box.top + xy[1] * box.height / canvas.height };
    };
    window.tugTrace = function () {
        try {
            return Module.FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' });
        } catch (e) {
            return '';
        }
    };

    // Browsers keep sound off until the player touches the page.
    function resumeSound() {
        var sdl = Module.SDL2;
        if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') {
            sdl.audioContext.resume();
        }
    }
    ['touchend', 'pointerdown', 'keydown'].forEach(function (name) {
        document.addEventListener(name, resumeSound, true);
    });
    // No page scrolling, pinch zoom, double-tap zoom or long-press menu while playing.
    document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
    document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
    document.addEventListener('dblclick', function (e) { e.preventDefault(); });
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); });

    if ('serviceWorker' in navigator) {
        navigator.serviceWorker.register('sw.js').catch(function (e) {
            print('tug: the game will not start offline: ' + e);
        });
    }

    function start() {
        var script = document.createElement('script');
        script.src = 'tug.js';
        script.onerror = function () {
            window.tugState = 'stopped';
            show('Tug could not be loaded. Check the connection and reload the page.');
        };
        document.body.appendChild(script);
    }

    // One game per browser, as one per data folder on the desktop: two tabs saving into the same
    // storage would each write their own progress over the other's. The lock goes with the tab.
    if (navigator.locks) {
        navigator.locks.request('tug-data-folder', { ifAvailable: true }, function (lock) {
            if (!lock) {
                window.tugState = 'refused';
                print('tug: another Tug is already running on this browser\'s saved game');
                show('Tug is already open in another tab or window. Play there, or close it ' +
                     'and reload this page.');
                return undefined;
            }
            start();
            return new Promise(function () {});  // held for as long as the tab lives
        });
    } else {
        start();
    }
})();
