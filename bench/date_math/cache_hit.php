<?php
// A page of 500 table rows built 200 times: the first run computes it and
// stores it in a cache file (an 8-byte expiry, then the text) beside this
// script, every later run is a cache hit read under a shared lock; the file
// is deleted at the end.
require __DIR__ . '/page.inc.php';

function cached($file, $lifespan, $build) {
    $handle = @fopen($file, 'r');
    if ($handle) {
        flock($handle, LOCK_SH);
        $data = stream_get_contents($handle);
        flock($handle, LOCK_UN);
        fclose($handle);
        if (strlen($data) >= 8 && unpack('q', $data)[1] > time())
            return substr($data, 8);
    }
    $text = $build();
    $handle = fopen($file, 'c+');
    if (flock($handle, LOCK_EX | LOCK_NB)) {
        fwrite($handle, pack('q', time() + $lifespan) . $text);
        ftruncate($handle, ftell($handle));
        flock($handle, LOCK_UN);
    }
    fclose($handle);
    return $text;
}

$file = __DIR__ . '/page-php.cache';
@unlink($file);
for ($i = 1; $i <= 200; $i++)
    $page = cached($file, 3600, 'page');
unlink($file);
echo $page;
