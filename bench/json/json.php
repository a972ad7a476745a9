<?php
// Reading a 20 MiB JSON document of nested objects and arrays with
// json_decode and writing the result back with json_encode, arrays written
// as objects keyed by position as json:string writes them.
$doc = '';
for ($i = 0; $i <= 199; $i++) {
    $group = '';
    for ($j = 0; $j <= 999; $j++) {
        $n = $i * 1000 + $j;
        $group .= ($j ? ',' : '') . '{"id":' . $n . ',"name":"item ' . $n . ' a\/b","tags":["red","caf\u00e9","x\"y"],'
            . '"pos":{"x":' . $j . '.5,"y":-' . $i . '},"ok":true,"none":null}';
    }
    $doc .= ($i ? ',' : '') . '[' . $group . ']';
}
$doc = '{"groups":[' . $doc . ']}';
$data = json_decode($doc, true, 512, JSON_THROW_ON_ERROR);
echo json_encode($data, JSON_FORCE_OBJECT | JSON_UNESCAPED_UNICODE), "\n";
