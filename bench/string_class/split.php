<?php
// Splitting a 10 MiB text by a separator and counting the pieces.
$text = 'one,two,three,four,';
for ($i = 1; $i <= 19; $i++)
    $text .= $text;
$pieces = explode(',', $text);
// explode keeps an empty last piece after a trailing separator.
if (end($pieces) === '')
    array_pop($pieces);
echo strlen($text), ' ', count($pieces), "\n";
