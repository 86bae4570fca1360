#!/usr/bin/env python3
"""The page's generated files: app.js with the versions and sizes of the files the game loads, and sw.js with
the whole set's hashes and the name of its cache (a hash of the set), from the templates in SHELL.

page_files.py SHELL PAGE --versioned NAME... --named NAME...
  SHELL        the folder of the templates app.js and sw.js
  PAGE         the page's folder (index.html and its files); app.js and sw.js are written there
  --versioned  files the page's script loads by name, as NAME?v=VERSION (the game's program and data)
  --named      files named as they are (index.html, the manifest, the icons)
"""
import hashlib
import json
import os
import sys


def sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def fill(template, marks):
    for mark, value in marks.items():
        if mark not in template:
            sys.exit('page_files.py: the template has no ' + mark)
        template = template.replace(mark, value)
    return template


def write(path, text):
    with open(path + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


def main(argv):
    if len(argv) < 3 or '--versioned' not in argv or '--named' not in argv:
        sys.exit(__doc__)
    shell, page = argv[1], argv[2]
    v, n = argv.index('--versioned'), argv.index('--named')
    versioned = argv[v + 1:n] if v < n else argv[v + 1:]
    named = argv[n + 1:v] if n < v else argv[n + 1:]
    for name in versioned + named:
        if not os.path.isfile(os.path.join(page, name)):
            sys.exit('page_files.py: ' + os.path.join(page, name) + ' is missing')
    files = {name: sha256(os.path.join(page, name)) for name in versioned + named}

    with open(os.path.join(shell, 'app.js'), encoding='utf-8') as f:
        versions = {name: files[name][:12] for name in versioned}
        sizes = {name: os.path.getsize(os.path.join(page, name)) for name in versioned}
        write(os.path.join(page, 'app.js'), fill(f.read(), {
            '/*@RB_VERSIONS@*/{}': json.dumps(versions),
            '/*@RB_SIZES@*/{}': json.dumps(sizes),
        }))
    files['app.js'] = sha256(os.path.join(page, 'app.js'))

    with open(os.path.join(shell, 'sw.js'), encoding='utf-8') as f:
        template = f.read()
    listing = json.dumps(dict(sorted(files.items())), indent=2)
    # The worker's own code is part of the set: a changed worker never reuses a cache another one fills.
    build = hashlib.sha256((template + listing).encode('utf-8')).hexdigest()[:16]
    write(os.path.join(page, 'sw.js'), fill(template, {
        '@RB_BUILD@': build,
        '/*@RB_FILES@*/{}': listing,
        '/*@RB_VERSIONED@*/[]': json.dumps(versioned),
    }))
    print('page build ' + build + ': ' + str(len(files)) + ' files')


if __name__ == '__main__':
    main(sys.argv)
