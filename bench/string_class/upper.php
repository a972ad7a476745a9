<?php
// Upper-casing 10 MiB of UTF-8 text.
$text = 'Съешь же ещё этих мягких булок, да выпей чаю. ';
for ($i = 1; $i <= 17; $i++)
    $text .= $text;
$upper = mb_strtoupper($text, 'UTF-8');
echo mb_substr($upper, 0, 30, 'UTF-8'), ' ', mb_strlen($upper, 'UTF-8'), "\n";
