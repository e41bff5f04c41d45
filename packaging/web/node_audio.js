// Node has no navigator before version 21; SDL looks at it to see whether a microphone could be opened.
if (typeof navigator === 'undefined') globalThis.navigator = {};
// The suite runs under node, which has no Web Audio: this stands in for it as SDL's dummy audio driver does
// natively (a device that takes the mix and plays nothing), so that sounds can be opened and decoded.
if (typeof AudioContext === 'undefined') {
  globalThis.AudioContext = function () {
    this.sampleRate = 44100;
    this.currentTime = 0;
    this.destination = {};
    this.state = 'running';
  };
  AudioContext.prototype.createScriptProcessor = function () {
    return { connect: function () {}, disconnect: function () {}, onaudioprocess: null };
  };
  AudioContext.prototype.resume = function () { return Promise.resolve(); };
  AudioContext.prototype.suspend = function () { return Promise.resolve(); };
  AudioContext.prototype.close = function () { return Promise.resolve(); };
}
// SDL asks for the audio context to be resumed on the page's first gesture; there is no page here.
if (typeof document === 'undefined') {
  globalThis.document = {
    getElementById: function () { return null; },
    addEventListener: function () {},
    removeEventListener: function () {},
  };
}
// emscripten's getenv sees only its own few variables, not node's: the suite's own (TARVEXA_*) are handed in,
// such as the folder the cross-build test writes its rounds into.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  for (const name of Object.keys(process.env))
    if (name.startsWith('TARVEXA_')) ENV[name] = process.env[name];
});
