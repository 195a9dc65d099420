// The game's side of the page, run before the program starts (linked with --pre-js): the command
// line from the address's query, the kept files in the page's storage (IndexedDB), and the photos
// the game saves.
(function () {
  "use strict";

  // The folder the game keeps its files under: preferences in .config/velvetina, photos in
  // Pictures/Velvetina (the program's own defaults below HOME).
  const kHome = "/home/web_user";

  // index.html?scene=level0&autoplay=1&seed=7 becomes --scene level0 --autoplay --seed 7. Only these
  // keys and well-formed values are taken; anything else in the address is ignored.
  function argumentsFromQuery(search) {
    const query = new URLSearchParams(search);
    const args = [];
    const scene = query.get("scene");
    if (scene && /^[A-Za-z0-9_-]{1,64}$/.test(scene)) args.push("--scene", scene);
    if (query.get("autoplay") === "1") args.push("--autoplay");
    if (query.get("tour") === "1") args.push("--tour");
    for (const key of ["seed", "frames"]) {
      const value = query.get(key);
      if (value && /^[0-9]{1,10}$/.test(value)) args.push("--" + key, value);
    }
    const level = query.get("log");
    if (level && /^(trace|debug|info|warn|error|off)$/.test(level)) args.push("--log-level", level);
    return args;
  }

  Module.arguments = (Module.arguments || []).concat(argumentsFromQuery(location.search));

  // One message for the first failure to store; the game goes on with what it has in memory.
  let storageWarned = false;
  function storageFailed(what, error) {
    if (storageWarned) return;
    storageWarned = true;
    const text = "velvetina: " + what + " (" + (error && (error.message || error.name || error)) + ")";
    console.warn(text);
    if (Module.onStorageFailed) Module.onStorageFailed(text);
  }

  // The kept files come from IndexedDB before the program starts.
  Module.preRun = (Module.preRun || []).concat(function () {
    FS.mkdirTree(kHome);
    try {
      FS.mount(IDBFS, {}, kHome);
    } catch (error) {
      storageFailed("the page cannot keep your choices and photos here", error);
      return;
    }
    addRunDependency("kept-files");
    let done = false;
    const finish = function () {
      if (done) return;
      done = true;
      removeRunDependency("kept-files");
    };
    try {
      FS.syncfs(true, function (error) {
        if (error) storageFailed("the choices and photos kept before cannot be read", error);
        finish();
      });
    } catch (error) {
      storageFailed("the choices and photos kept before cannot be read", error);
      finish();
    }
  });

  // After each change: one copy to IndexedDB at a time, and one more if files changed meanwhile.
  // IDBFS writes a copy in one transaction, so a copy that fails leaves the stored one whole.
  let copying = false, again = false;
  Module.keepStoredFiles = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    again = false;
    try {
      FS.syncfs(false, function (error) {
        copying = false;
        if (error) storageFailed("your choices and photos cannot be kept in this window", error);
        else if (Module.onStored) Module.onStored();
        if (again) Module.keepStoredFiles();
      });
    } catch (error) {
      copying = false;
      storageFailed("your choices and photos cannot be kept in this window", error);
    }
  };

  // A photo the game saved: handed to the page as a PNG file, named as it is in the album.
  Module.offerPhoto = function (path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (error) {
      console.warn("velvetina: the photo " + path + " cannot be read back", error);
      return;
    }
    const name = path.substring(path.lastIndexOf("/") + 1);
    const file = new File([bytes], name, { type: "image/png" });
    if (Module.onPhoto) Module.onPhoto(file);
  };

  // A kept file's text (relative to the home folder), or null: for the page's checks.
  Module.keptFileText = function (path) {
    try {
      return FS.readFile(kHome + "/" + path, { encoding: "utf8" });
    } catch (error) {
      return null;
    }
  };

  // The program's memory (its WebAssembly heap), in bytes.
  Module.heapBytes = function () {
    return HEAP8.length;
  };

  // The photos in the game's album, newest last, for the page (and its tests).
  Module.albumPhotos = function () {
    const album = kHome + "/Pictures/Velvetina";
    try {
      return FS.readdir(album).filter((n) => n.endsWith(".png")).sort();
    } catch (error) {
      return [];
    }
  };
})();

// SDL's audio asks the runtime for this (newer Emscripten has it): browsers start sound only
// after a gesture, so the first tap, click or key resumes the audio context; a hidden page
// stays silent until it shows again.
var autoResumeAudioContext = function (context) {
  const kGestures = ["pointerup", "touchend", "mousedown", "keydown"];
  const resume = function () {
    if (document.hidden || context.state !== "suspended") return;
    context.resume().then(function () {
      if (context.state === "running")
        for (const type of kGestures) document.removeEventListener(type, resume, true);
    }, function () {});
  };
  for (const type of kGestures) document.addEventListener(type, resume, true);
};
